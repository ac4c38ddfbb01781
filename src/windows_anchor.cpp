// Keeps the library non-empty while its folders add their sources.
