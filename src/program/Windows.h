#pragma once

#include <memory>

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

namespace norvix::access {
class Admission;
}

namespace norvix::program {

// The program's windows, each created once at start-up in the order below and alive for the
// whole run. This is the one place that knows several windows: each window is given what it
// uses when it is made, and what one window does for another (the version shown, access
// granted or withdrawn, a button of the main window) is connected here.
class Windows {
public:
    // Creates and connects the windows; each constructor runs its creation handler.
    Windows();
    // Deletes them in the reverse order.
    ~Windows();

    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // What a second copy of the program asks for: the window in front (the main window once the
    // loading is done, the start window before) is restored when minimised, otherwise raised, and
    // a modal window open over it comes forward with it.
    void bringProgramForward();

    // The start window comes first: the program shows it, and it shows the main window when it
    // has loaded the data.
    const std::unique_ptr<TForm1> Form1;
    const std::unique_ptr<TErori> Erori;
    const std::unique_ptr<TForm2> Form2;
    const std::unique_ptr<TForm3> Form3;
    const std::unique_ptr<TForm4> Form4;
    const std::unique_ptr<TForm5> Form5;
    const std::unique_ptr<TContor> Contor;
    const std::unique_ptr<TForm21> Form21;
    const std::unique_ptr<TAddOm> AddOm;
    const std::unique_ptr<TEvidente> Evidente;

private:
    void connectWindows();

    const std::unique_ptr<access::Admission> admission_;
};

} // namespace norvix::program
