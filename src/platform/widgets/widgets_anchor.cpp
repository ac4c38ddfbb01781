// Keeps the library non-empty while widgets are added.
