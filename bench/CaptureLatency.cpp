// The capture panel's latency on a real X server, for bench/capture-latency.sh: sends the capture
// hot key (Ctrl+Alt+C) with XTest and polls, every `poll` microseconds on its own connection, until
// the panel's window is viewable and until it has the keyboard focus; then the hot key again hides
// it. Prints one line per round (milliseconds from the key's release, which is when hot keys act)
// and the medians and worst over the rounds after the first.
// With "xdotool" as the third argument the hot key is sent by running `xdotool key ctrl+alt+c` and
// the time counts from starting it, as a script that drives the desktop would measure it.
// Usage: CaptureLatency <rounds> [poll microseconds] [xdotool]

#include "XTestClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The panel's window and the capture hot key (Ctrl+Alt+C), seen from a second client.
class Display : public XTestClient {
public:
    // Returns once the server has the C's release; the modifiers stay down until releaseModifiers.
    void hotKey() { chord({XK_Control_L, XK_Alt_L}, XK_c, true); }
    void releaseModifiers()
    {
        release({XK_Control_L, XK_Alt_L});
        sync();
    }

    // The panel's window: the app makes it at launch, unmapped, titled "Quick Capture".
    xcb_window_t findPanel(xcb_window_t under)
    {
        xcb_connection_t* c = connection();
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, under), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        xcb_window_t found = XCB_WINDOW_NONE;
        for (int i = 0; i < count && found == XCB_WINDOW_NONE; ++i) {
            if (title(children[i]).rfind("Quick Capture", 0) == 0)
                found = children[i];
            else if (under == root())
                found = findPanel(children[i]);
        }
        std::free(tree);
        return found;
    }

    bool focused(xcb_window_t window) { return focus() == window; }
};

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Polls `done` until it holds (then the time since `from`) or 10 s have passed (then -1).
template <typename Condition>
double waitFor(Clock::time_point from, int pollMicroseconds, Condition done)
{
    while (Clock::now() - from < std::chrono::seconds(10)) {
        if (done())
            return ms(Clock::now() - from);
        std::this_thread::sleep_for(std::chrono::microseconds(pollMicroseconds));
    }
    return -1;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: CaptureLatency <rounds> [poll microseconds] [xdotool]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const int poll = argc > 2 ? std::atoi(argv[2]) : 1000;
    const bool byXdotool = argc > 3 && std::strcmp(argv[3], "xdotool") == 0;
    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "CaptureLatency: no X display\n");
        return 1;
    }
    // Made at launch and kept unmapped: found before the first show, so no round pays for the search.
    xcb_window_t panel = display.findPanel(display.root());
    std::printf("panel window %s before the first show\n", panel == XCB_WINDOW_NONE ? "not made" : "made");
    std::vector<double> viewable, focused;
    for (int round = 0; round < rounds; ++round) {
        Clock::time_point released;
        if (byXdotool) {
            released = Clock::now();
            if (std::system("xdotool key ctrl+alt+c") != 0)
                return 1;
        } else {
            display.hotKey();
            released = Clock::now();
        }
        double seen = -1, keyed = -1;
        if (panel == XCB_WINDOW_NONE) {
            // Made by the show: found by its title, and this round pays for the search.
            waitFor(released, poll, [&] {
                panel = display.findPanel(display.root());
                return panel != XCB_WINDOW_NONE && display.viewable(panel);
            });
        }
        if (panel != XCB_WINDOW_NONE) {
            seen = waitFor(released, poll, [&] { return display.viewable(panel); });
            keyed = waitFor(released, poll, [&] { return display.focused(panel); });
        }
        display.releaseModifiers();
        std::printf("round %d: viewable %.1f ms, focused %.1f ms\n", round, seen, keyed);
        std::fflush(stdout);
        if (seen < 0)
            return 1;
        if (round > 0) {
            viewable.push_back(seen);
            focused.push_back(keyed);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        display.hotKey();
        display.releaseModifiers();
        waitFor(Clock::now(), poll, [&] { return !display.viewable(panel); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::printf("after the first show, over %zu rounds: viewable median %.1f ms, worst %.1f ms; focused median %.1f ms, "
                "worst %.1f ms\n",
                viewable.size(), median(viewable), viewable.empty() ? -1.0 : *std::max_element(viewable.begin(), viewable.end()),
                median(focused), focused.empty() ? -1.0 : *std::max_element(focused.begin(), focused.end()));
    return 0;
}
