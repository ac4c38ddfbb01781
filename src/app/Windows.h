#pragma once

// The program's windows, each created once at start-up in this order and alive for the whole
// run. Null until the program entry has created them.
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm21;
class TContor;
class TErori;
class TAddOm;
class TEvidente;

extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;
extern TForm4* Form4;
extern TForm5* Form5;
extern TForm21* Form21;
extern TContor* Contor;
extern TErori* Erori;
extern TAddOm* AddOm;
extern TEvidente* Evidente;

namespace norvix::app {

// Creates every window once, in the order above; each constructor runs its creation handler.
void createWindows();

// Deletes them in the reverse order and sets the pointers back to null.
void destroyWindows();

// What a second copy of the program asks for: the window in front (the main window once the
// loading is done, the start window before) is restored when minimised, otherwise raised, and
// a modal window open over it comes forward with it.
void bringProgramForward();

} // namespace norvix::app
