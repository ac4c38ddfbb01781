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
