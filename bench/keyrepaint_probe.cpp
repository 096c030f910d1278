// keyrepaint_probe WINDOW KEY COUNT: presses KEY (an X key name, with modifiers as xdotool writes
// them: x, Prior, ctrl+End) COUNT times through XTEST and prints, one line each, the milliseconds
// from the key to the first drawing into WINDOW (XDamage), so that any program can be timed
// beside its peer. Any drawing counts, however small: a letter typed at the bottom of the view.
// Each key is pressed a moment after the window last drew (a caret blink, or the late work of the
// key before), so the next blink comes long after the answer and nothing but the key is taken for
// it. The window must have the keyboard focus.
//
// The X extension headers are not installed on every machine that has the libraries; the few
// calls used are declared here as the libraries define them.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <vector>

extern "C" {
using Damage = XID;
using XserverRegion = XID;
Bool XDamageQueryExtension(Display *display, int *eventBase, int *errorBase);
Damage XDamageCreate(Display *display, Drawable drawable, int level);
void XDamageSubtract(Display *display, Damage damage, XserverRegion repair, XserverRegion parts);
int XTestFakeKeyEvent(Display *display, unsigned int keycode, Bool isPress, unsigned long delay);
}

namespace {

constexpr int kDamageReportNonEmpty = 3;
constexpr int kDamageNotify = 0;
constexpr int kStillMs = 100;
constexpr int kLongestWaitForDrawingMs = 1500;
constexpr int kAnswerTimeoutMs = 10000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Waits up to `timeoutMs` for the next drawing into the window; false when none came.
bool waitForDamage(Display *display, Damage damage, int damageEvent, int timeoutMs)
{
    const Clock::time_point start = Clock::now();
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + kDamageNotify) {
                XDamageSubtract(display, damage, None, None);
                XFlush(display);
                return true;
            }
        }
        const int left = timeoutMs - int(msSince(start));
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, left);
    }
}

// Key codes of "mod+mod+key", modifiers first; empty when one has no key on this keyboard.
std::vector<KeyCode> keyCodes(Display *display, const std::string &keys)
{
    std::vector<KeyCode> codes;
    for (size_t from = 0; from <= keys.size();) {
        size_t plus = keys.find('+', from);
        if (plus == std::string::npos || plus == keys.size() - 1)
            plus = keys.size(); // a lone "+" is the key itself
        std::string name = keys.substr(from, plus - from);
        if (name == "ctrl")
            name = "Control_L";
        else if (name == "shift")
            name = "Shift_L";
        else if (name == "alt")
            name = "Alt_L";
        const KeySym keysym = XStringToKeysym(name.c_str());
        const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        if (!code)
            return {};
        codes.push_back(code);
        from = plus + 1;
    }
    return codes;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: keyrepaint_probe WINDOW KEY COUNT\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int count = std::atoi(argv[3]);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "keyrepaint_probe: no X display\n");
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "keyrepaint_probe: the X server has no DAMAGE extension\n");
        return 1;
    }
    const std::vector<KeyCode> keys = keyCodes(display, argv[2]);
    if (keys.empty()) {
        std::fprintf(stderr, "keyrepaint_probe: no key %s\n", argv[2]);
        return 1;
    }
    const Damage damage = XDamageCreate(display, window, kDamageReportNonEmpty);
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);

    for (int i = 0; i < count; ++i) {
        const Clock::time_point waiting = Clock::now();
        bool drew = false;
        for (;;) {
            if (waitForDamage(display, damage, damageEvent, kStillMs))
                drew = true;
            else if (drew || msSince(waiting) > kLongestWaitForDrawingMs)
                break;
        }
        const Clock::time_point pressed = Clock::now();
        for (const KeyCode key : keys)
            XTestFakeKeyEvent(display, key, True, 0);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            XTestFakeKeyEvent(display, *key, False, 0);
        XFlush(display);
        if (!waitForDamage(display, damage, damageEvent, kAnswerTimeoutMs)) {
            std::fprintf(stderr, "keyrepaint_probe: no repaint within %d ms\n", kAnswerTimeoutMs);
            return 1;
        }
        std::printf("%.3f\n", msSince(pressed));
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
