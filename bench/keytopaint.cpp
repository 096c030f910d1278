// Milliseconds from a key sent to a window until the window shows the result: a small X client
// that works the same on any program, so an editor can be timed beside its peer.
//
//   keytopaint WINDOW KEY
//
// WINDOW is an X window id (decimal or 0x hex) that has the keyboard focus; KEY is a key with its
// modifiers as xdotool names them ("ctrl+End", "Prior", "x"). The client waits until the window
// has stopped changing, presses and releases the key through the XTEST extension and polls the
// middle of the window until it differs from what it showed before in more pixels than a blinking
// caret covers. Prints the milliseconds; exits non-zero when the window never settles or never
// changes.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// XTestFakeKeyEvent, loaded at run time: the extension's development header is not installed
// everywhere the library is.
using FakeKeyEvent = int (*)(Display *, unsigned int, Bool, unsigned long);

struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
};

// The middle half of the window in both directions: the text area of an editor, away from menus,
// tool bars and status bars that may change on their own.
Area MiddleOf(Display *display, Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.width / 4, attributes.height / 4, attributes.width / 2,
            attributes.height / 2};
}

std::vector<unsigned long> Grab(Display *display, Window window, const Area &area)
{
    std::vector<unsigned long> pixels;
    XImage *image = XGetImage(display, window, area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(size_t(area.width) * size_t(area.height));
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x)
            pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
}

long Differing(const std::vector<unsigned long> &a, const std::vector<unsigned long> &b)
{
    if (a.size() != b.size())
        return long(std::max(a.size(), b.size()));
    long n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// Key codes of "mod+mod+key", modifiers first.
std::vector<KeyCode> KeyCodes(Display *display, const std::string &spec)
{
    std::vector<KeyCode> codes;
    size_t from = 0;
    while (from <= spec.size()) {
        size_t plus = spec.find('+', from);
        if (plus == std::string::npos)
            plus = spec.size();
        std::string name = spec.substr(from, plus - from);
        if (name == "ctrl")
            name = "Control_L";
        else if (name == "shift")
            name = "Shift_L";
        else if (name == "alt")
            name = "Alt_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (!code) {
            std::fprintf(stderr, "keytopaint: no key \"%s\"\n", name.c_str());
            std::exit(2);
        }
        codes.push_back(code);
        from = plus + 1;
    }
    return codes;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: keytopaint WINDOW KEY\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "keytopaint: no X display\n");
        return 2;
    }
    void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
    const auto fakeKey =
        xtst ? reinterpret_cast<FakeKeyEvent>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!fakeKey) {
        std::fprintf(stderr, "keytopaint: no XTEST library (apt-get install libxtst6)\n");
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const std::vector<KeyCode> keys = KeyCodes(display, argv[2]);
    const Area area = MiddleOf(display, window);
    // A blinking caret changes a few hundred pixels at most; a scrolled or retyped view far more.
    const long threshold = 2000;

    // Settled: nothing but a caret has changed for half a second.
    std::vector<unsigned long> before = Grab(display, window, area);
    const auto settleStart = Clock::now();
    for (auto stillSince = Clock::now();
         Clock::now() - stillSince < std::chrono::milliseconds(500);) {
        if (Clock::now() - settleStart > std::chrono::seconds(60)) {
            std::fprintf(stderr, "keytopaint: the window never settled\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<unsigned long> now = Grab(display, window, area);
        if (Differing(before, now) > threshold)
            stillSince = Clock::now();
        before = std::move(now);
    }

    const auto start = Clock::now();
    for (const KeyCode key : keys)
        fakeKey(display, key, True, 0);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        fakeKey(display, *key, False, 0);
    XFlush(display);
    while (Differing(before, Grab(display, window, area)) <= threshold) {
        if (Clock::now() - start > std::chrono::seconds(30)) {
            std::fprintf(stderr, "keytopaint: the window did not change\n");
            return 1;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%.2f\n", ms);
    XCloseDisplay(display);
    return 0;
}
