// The X probe: measures the real application, started as a user starts it, from outside, on the
// X display it is given. Input goes in through XTest; what the window shows is read back
// (XShmGetImage, else XGetImage); the program's threads are read from /proc. Three measures:
//
//   tonmira_xprobe startup <app> <runs>
//       From the start of the program to its window painted (the window's pixels changed from
//       the blank window the X server mapped), each run with a home folder of its own; and the
//       processor time the program took until then (all its threads).
//   tonmira_xprobe idle <app> <notconnected|connected|connected8> <seconds>
//       The program left alone in one state: its CPU time (all threads, from schedstat) as a
//       share of one core, and its threads' wake-ups a second (voluntary context switches, each
//       one a sleep that ended). "connected" is the device emulator (TONMIRA_TEST_DEVICE)
//       connected through the Connect menu; "connected8" the same with eight IRs loaded.
//   tonmira_xprobe latency <app> <parallel|series|load8> <runs>
//       With eight IRs loaded: a level typed into the first mixer strip's readout, from the
//       Return key to the export panel's plot showing the new mix (parallel or series mixing:
//       in series mixing a level changes the mix only into or out of OFF); or, in series mixing,
//       eight new IRs loaded into the slots through the first slot's hot key, from the key to
//       the plot. The plot shows the new mix when it shows what it settles on: the time is the
//       first read of its pixels that equals the picture it then keeps. The IRs are 44.1 kHz
//       24-bit WAV files of half a second, shaped as measured cabinet IRs are, so that an import
//       resamples them as it does a user's files.
//
// Results are lines "RESULT <name> <value>"; anything else is commentary. Test-only start options
// of the application (docs/testing.md) place the files and, in a first run of their own,
// find the components: the measured runs go without the option that lists them, which watches
// every component of the window.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const char* const kTitle = "Orvane Audio Systems - Tonmira 3";

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void pause(double ms) { std::this_thread::sleep_for(std::chrono::microseconds((long long) (ms * 1000.0))); }

[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "tonmira_xprobe: %s\n", why.c_str());
    std::exit(1);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto rank = (size_t) std::ceil(p / 100.0 * (double) v.size());
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void result(const std::string& name, double value) { std::printf("RESULT %s %.3f\n", name.c_str(), value); }

// ---- files ---------------------------------------------------------------------------------

std::string makeTempFolder()
{
    char pattern[] = "/tmp/tonmira-xprobe-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        die("no temporary folder");
    return pattern;
}

void removeTree(const std::string& path)
{
    const std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

// A mono 16-bit WAV at 48 kHz: a decaying noise burst of 8192 samples, as a cabinet IR looks.
void writeIrWav(const std::string& path, unsigned seed)
{
    const int frames = 8192;
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<int16_t> samples((size_t) frames);
    const double decay = 300.0 + (double) (seed % 7) * 150.0;
    for (int i = 0; i < frames; ++i)
    {
        const double v = (i == 0 ? 3.0 : noise(rng)) * std::exp(-i / decay) * 0.25;
        samples[(size_t) i] = (int16_t) std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto u32 = [&](uint32_t x) { out.write(reinterpret_cast<const char*>(&x), 4); };
    const auto u16 = [&](uint16_t x) { out.write(reinterpret_cast<const char*>(&x), 2); };
    const uint32_t data = (uint32_t) frames * 2;
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    u32(96000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    out.write(reinterpret_cast<const char*>(samples.data()), data);
}

// A mono 24-bit WAV at 44.1 kHz of half a second, shaped as a measured guitar cabinet IR: a
// short delay of air before the first arrival, the speaker's low resonance, cone break-up peaks
// between 1 and 5 kHz that die away faster the higher they are, a dense decaying part, and the
// measurement's noise floor about 80 dB down to the end of the file. Peak at -1 dBFS.
void writeCabinetWav(const std::string& path, unsigned seed)
{
    constexpr double rate = 44100.0, pi = 3.14159265358979323846;
    const int frames = 22050;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> spread(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    struct MODE
    {
        double hz, decayMs, level, phase;
    };
    std::vector<MODE> modes { { 90.0 + 40.0 * spread(rng), 25.0, 0.5, 0.0 } };
    for (int k = 0; k < 12; ++k)
    {
        const double hz = 700.0 + 4800.0 * spread(rng);
        modes.push_back({ hz, 1.5 + 6000.0 / hz * spread(rng), 0.3 + 0.7 * spread(rng), 2.0 * pi * spread(rng) });
    }
    const int delay = 8 + (int) (seed % 24); // 0.2 to 0.7 ms of air
    std::vector<double> x((size_t) frames, 0.0);
    double smooth = 0.0; // the dense part, low-passed a little as a speaker is
    for (int n = 0; n < frames; ++n)
    {
        double v = 1e-4 * noise(rng);
        if (n >= delay)
        {
            const double t = (n - delay) / rate;
            for (const auto& m : modes)
                v += m.level * std::exp(-t * 1000.0 / m.decayMs) * std::sin(2.0 * pi * m.hz * t + m.phase);
            smooth += 0.35 * (noise(rng) - smooth);
            v += 0.6 * smooth * std::exp(-t * 1000.0 / 6.0);
        }
        x[(size_t) n] = v;
    }
    double peak = 0.0;
    for (const double v : x)
        peak = std::max(peak, std::abs(v));
    std::vector<uint8_t> data((size_t) frames * 3);
    for (int n = 0; n < frames; ++n)
    {
        const auto q = (int32_t) std::lround(x[(size_t) n] / peak * 0.891 * 8388607.0);
        for (int b = 0; b < 3; ++b)
            data[(size_t) n * 3 + (size_t) b] = (uint8_t) ((uint32_t) q >> (8 * b));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + (uint32_t) data.size());
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(44100 * 3);
    u16(3);
    u16(24);
    out.write("data", 4);
    u32((uint32_t) data.size());
    out.write(reinterpret_cast<const char*>(data.data()), (std::streamsize) data.size());
}

// Eight IR files for the slots, joined as the chooser option takes several paths: the short
// 48 kHz bursts, or cabinet IRs at 44.1 kHz.
std::string writeIrSet(const std::string& folder, const std::string& tag, unsigned seed, bool cabinets = false)
{
    std::string joined;
    for (int k = 0; k < 8; ++k)
    {
        const auto path = folder + "/" + tag + "-cab" + std::to_string(k + 1) + ".wav";
        if (cabinets)
            writeCabinetWav(path, seed + (unsigned) k * 101u);
        else
            writeIrWav(path, seed + (unsigned) k * 101u);
        joined += (k > 0 ? "|" : "") + path;
    }
    return joined;
}

// ---- the program under test ------------------------------------------------------------------

struct App
{
    App(const std::string& binary, const std::map<std::string, std::string>& extraEnv)
    {
        work = makeTempFolder();
        home = work + "/home";
        ::mkdir(home.c_str(), 0700);
        std::map<std::string, std::string> env { { "HOME", home } };
        for (const auto& [k, v] : extraEnv)
            env[k] = v;
        started = nowMs();
        pid = ::fork();
        if (pid < 0)
            die("fork failed");
        if (pid == 0)
        {
            for (const auto& [k, v] : env)
                ::setenv(k.c_str(), v.c_str(), 1);
            const auto log = work + "/app.log";
            if (std::freopen(log.c_str(), "w", stdout) == nullptr || std::freopen(log.c_str(), "a", stderr) == nullptr)
                std::_Exit(127);
            ::execl(binary.c_str(), binary.c_str(), (char*) nullptr);
            std::_Exit(127);
        }
    }
    ~App()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        removeTree(work);
    }
    bool running() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }

    std::string work, home;
    pid_t pid = -1;
    double started = 0;
};

// ---- X ---------------------------------------------------------------------------------------

// A window can go between the probe's finding it and asking about it (the program of an earlier
// run closing its window): such a request fails, and the probe treats it as no answer.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

struct X
{
    X()
    {
        XSetErrorHandler(ignoreXError);
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            die("no X display");
        int event, error, major, minor;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor))
            die("the X server has no XTest");
        useShm = XShmQueryExtension(display) == True;
    }
    ~X()
    {
        if (shm != nullptr)
            releaseShm();
        if (plain != nullptr)
            XDestroyImage(plain);
        XCloseDisplay(display);
    }

    // The first viewable top-level window with the title, or 0.
    // The program's viewable top-level window of that title; with a process given, only a window
    // that process made (_NET_WM_PID), so that a window of an earlier run that the X server has
    // not yet taken down is never taken for this run's.
    Window findWindow(const char* title, pid_t owner = 0) const
    {
        Window root = DefaultRootWindow(display), parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(display, root, &root, &parent, &children, &count))
            return 0;
        for (unsigned i = count; i-- > 0 && found == 0;)
        {
            // The name is UTF-8 text; its bytes are compared as they are.
            XTextProperty name {};
            XWindowAttributes a;
            if (XGetWMName(display, children[i], &name) && name.value != nullptr)
            {
                if (std::strcmp(reinterpret_cast<const char*>(name.value), title) == 0
                    && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable
                    && (owner == 0 || windowPid(children[i]) == owner))
                    found = children[i];
                XFree(name.value);
            }
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    pid_t windowPid(Window w) const
    {
        const Atom atom = XInternAtom(display, "_NET_WM_PID", True);
        if (atom == None)
            return 0;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(display, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
                == Success
            && data != nullptr && format == 32 && items == 1)
            pid = (pid_t) *reinterpret_cast<const unsigned long*>(data);
        if (data != nullptr)
            XFree(data);
        return pid;
    }

    bool geometry(Window w, int& x, int& y, int& width, int& height) const
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, w, &a))
            return false;
        Window child;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        width = a.width;
        height = a.height;
        return true;
    }

    // The pixels of a rectangle of the screen (root coordinates), 32 bits each, row by row.
    // They come through a shared memory segment: the X server copies them there and nothing
    // crosses the connection, so that reading them every half millisecond keeps the server (which
    // also serves the program under test) nearly free. Without the extension, through the
    // connection.
    std::vector<uint32_t> pixels(int x, int y, int w, int h) const
    {
        std::vector<uint32_t> out;
        const XImage* image = grab(x, y, w, h);
        if (image == nullptr)
            return out;
        out.resize((size_t) w * (size_t) h);
        for (int j = 0; j < h; ++j)
            std::memcpy(&out[(size_t) j * (size_t) w], image->data + (size_t) j * (size_t) image->bytes_per_line,
                        (size_t) w * 4);
        return out;
    }

    // The rectangle's pixels in an image the probe keeps (valid until the next grab), or null.
    const XImage* grab(int x, int y, int w, int h) const
    {
        if (w <= 0 || h <= 0)
            return nullptr;
        if (shm != nullptr && (shm->width != w || shm->height != h))
            releaseShm();
        if (shm == nullptr && useShm)
            attachShm(w, h);
        if (shm != nullptr)
            return XShmGetImage(display, DefaultRootWindow(display), shm, x, y, AllPlanes) ? shm : nullptr;
        if (plain != nullptr)
            XDestroyImage(plain);
        plain = XGetImage(display, DefaultRootWindow(display), x, y, (unsigned) w, (unsigned) h, AllPlanes, ZPixmap);
        return plain != nullptr && plain->bits_per_pixel == 32 ? plain : nullptr;
    }

    void attachShm(int w, int h) const
    {
        const int screen = DefaultScreen(display);
        XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), (unsigned) DefaultDepth(display, screen),
                                        ZPixmap, nullptr, &segment, (unsigned) w, (unsigned) h);
        if (image == nullptr || image->bits_per_pixel != 32)
        {
            if (image != nullptr)
                XDestroyImage(image);
            useShm = false;
            return;
        }
        segment.shmid = ::shmget(IPC_PRIVATE, (size_t) image->bytes_per_line * (size_t) h, IPC_CREAT | 0600);
        segment.shmaddr = image->data = segment.shmid >= 0 ? static_cast<char*>(::shmat(segment.shmid, nullptr, 0)) : nullptr;
        segment.readOnly = False;
        if (segment.shmid < 0 || segment.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &segment))
        {
            if (segment.shmid >= 0)
                ::shmctl(segment.shmid, IPC_RMID, nullptr);
            image->data = nullptr;
            XDestroyImage(image);
            useShm = false;
            return;
        }
        XSync(display, False);
        // Removed once both sides have let go of it.
        ::shmctl(segment.shmid, IPC_RMID, nullptr);
        shm = image;
    }

    void releaseShm() const
    {
        XShmDetach(display, &segment);
        XSync(display, False);
        ::shmdt(segment.shmaddr);
        shm->data = nullptr;
        XDestroyImage(shm);
        shm = nullptr;
    }

    void moveTo(int x, int y) const
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
    }
    void click(int x, int y) const
    {
        moveTo(x, y);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    void key(KeySym sym, bool press) const
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), press ? True : False, CurrentTime);
    }
    void tap(KeySym sym, KeySym modifier = NoSymbol) const
    {
        if (modifier != NoSymbol)
            key(modifier, true);
        key(sym, true);
        key(sym, false);
        if (modifier != NoSymbol)
            key(modifier, false);
        XSync(display, False);
    }
    void type(const std::string& text) const
    {
        for (const char c : text)
        {
            const KeySym sym = c == '-' ? XK_minus : c == '.' ? XK_period : (KeySym) c;
            tap(sym);
        }
    }

    Display* display;

private:
    mutable bool useShm = false;
    mutable XShmSegmentInfo segment {};
    mutable XImage* shm = nullptr;
    mutable XImage* plain = nullptr;
};

Window waitForWindow(const X& x, const App& app, double timeoutMs)
{
    const double end = nowMs() + timeoutMs;
    while (nowMs() < end)
    {
        if (const auto w = x.findWindow(kTitle, app.pid))
            return w;
        if (!app.running())
            die("the application ended: see its log");
        pause(0.5);
    }
    die("no window");
}

// ---- the layout the application writes (TONMIRA_TEST_LAYOUT) --------------------------------

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

bool findInLayout(const std::string& file, const std::string& suffix, Rect& r)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        Rect c;
        int shown = 0;
        if (!(fields >> c.x >> c.y >> c.w >> c.h >> shown) || shown != 1)
            continue;
        std::string path;
        std::getline(fields, path);
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        {
            r = c;
            return true;
        }
    }
    return false;
}

Rect waitInLayout(const std::string& file, const std::string& suffix)
{
    Rect r;
    const double end = nowMs() + 10000;
    while (!findInLayout(file, suffix, r))
    {
        if (nowMs() > end)
            die("no component '" + suffix + "' in the layout");
        pause(20);
    }
    return r;
}

// Waits until the pixels of the rectangle differ from `before`; the time they were first seen
// changed, or -1.
double waitForChange(const X& x, const Rect& r, const std::vector<uint32_t>& before, double timeoutMs)
{
    const double end = nowMs() + timeoutMs;
    while (nowMs() < end)
    {
        const auto now = x.pixels(r.x, r.y, r.w, r.h);
        const double seen = nowMs();
        if (!now.empty() && now != before)
            return seen;
        pause(0.5);
    }
    return -1;
}

// Waits until the pixels of the rectangle differ from `before` and then show the same picture for
// `quietMs`: the time that picture was first seen, or -1. The picture is left in `settled`.
double waitForSettled(const X& x, const Rect& r, const std::vector<uint32_t>& before, double quietMs, double timeoutMs,
                      std::vector<uint32_t>& settled)
{
    const double end = nowMs() + timeoutMs;
    auto last = before;
    double firstSeen = -1;
    while (nowMs() < end)
    {
        auto now = x.pixels(r.x, r.y, r.w, r.h);
        const double seen = nowMs();
        if (!now.empty() && now != last)
        {
            firstSeen = now != before ? seen : -1;
            last = std::move(now);
        }
        else if (firstSeen >= 0 && seen - firstSeen >= quietMs)
        {
            settled = last;
            return firstSeen;
        }
        pause(0.5);
    }
    return -1;
}

// Waits until the rectangle has shown the same pixels for `quietMs`.
std::vector<uint32_t> waitForStill(const X& x, const Rect& r, double quietMs, double timeoutMs)
{
    const double end = nowMs() + timeoutMs;
    auto last = x.pixels(r.x, r.y, r.w, r.h);
    double since = nowMs();
    while (nowMs() < end)
    {
        pause(5);
        auto now = x.pixels(r.x, r.y, r.w, r.h);
        if (now != last)
        {
            last = std::move(now);
            since = nowMs();
        }
        else if (nowMs() - since >= quietMs)
            return last;
    }
    return last;
}

// ---- the program's threads, from /proc ------------------------------------------------------

struct ThreadFigures
{
    std::string name;
    double cpuNs = 0;
    double wakeups = 0;
};

std::map<int, ThreadFigures> readThreads(pid_t pid)
{
    std::map<int, ThreadFigures> out;
    const auto base = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr)
        return out;
    while (auto* e = ::readdir(dir))
    {
        if (e->d_name[0] == '.')
            continue;
        const int tid = std::atoi(e->d_name);
        const auto folder = base + "/" + e->d_name;
        ThreadFigures f;
        std::ifstream(folder + "/comm") >> f.name;
        std::ifstream sched(folder + "/schedstat");
        sched >> f.cpuNs;
        std::ifstream status(folder + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                f.wakeups = std::atof(line.c_str() + 24);
        out[tid] = f;
    }
    ::closedir(dir);
    return out;
}

// ---- scenarios --------------------------------------------------------------------------------

// Connect > Vantor through the menu bar; true once the device emulator has been asked for its
// cab names (the last step of a connection) and the application has gone quiet again.
bool connectThroughTheMenu(const X& x, Window w, const std::string& requestLog)
{
    int wx = 0, wy = 0, ww = 0, wh = 0;
    x.geometry(w, wx, wy, ww, wh);
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        x.click(wx + 44, wy + 38);
        pause(400);
        x.tap(XK_Down);
        x.tap(XK_Return);
        const double end = nowMs() + 8000;
        while (nowMs() < end)
        {
            std::ifstream in(requestLog);
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (all.find("\n12 ") != std::string::npos || all.rfind("12 ", 0) == 0)
                return true;
            pause(50);
        }
    }
    return false;
}

// Loads the eight IRs of the chooser line into the slots through the first slot's hot key.
void loadEight(const X& x, Window w, const std::string& chooserFile, const std::string& paths)
{
    writeText(chooserFile, paths + "\n");
    int wx = 0, wy = 0, ww = 0, wh = 0;
    x.geometry(w, wx, wy, ww, wh);
    x.moveTo(wx + ww / 2, wy + 60); // the keys go to the window under the pointer
    x.tap(XK_1, XK_Control_L);
}

int startup(const std::string& binary, int runs)
{
    X x;
    std::vector<double> times, cpus;
    for (int run = 0; run < runs; ++run)
    {
        App app(binary, {});
        const Window w = waitForWindow(x, app, 20000);
        int wx = 0, wy = 0, ww = 0, wh = 0;
        x.geometry(w, wx, wy, ww, wh);
        // The window as mapped, before the program has painted into it, is one colour; painted,
        // it shows the skin. Sampled on a grid across the whole window.
        double painted = -1;
        const double end = nowMs() + 20000;
        while (nowMs() < end && painted < 0)
        {
            const XImage* px = x.grab(wx, wy, ww, wh);
            const double seen = nowMs();
            if (px != nullptr)
            {
                std::vector<uint32_t> grid;
                for (int j = 8; j < wh; j += wh / 16)
                    for (int i = 8; i < ww; i += ww / 24)
                    {
                        uint32_t pixel;
                        std::memcpy(&pixel, px->data + (size_t) j * (size_t) px->bytes_per_line + (size_t) i * 4, 4);
                        grid.push_back(pixel);
                    }
                std::sort(grid.begin(), grid.end());
                if (std::unique(grid.begin(), grid.end()) - grid.begin() >= 8)
                    painted = seen;
            }
            if (painted < 0)
                pause(0.5);
        }
        if (painted < 0)
            die("the window was never painted");
        // The processor time the program took to get there, all its threads together: what a
        // loaded machine does not lengthen.
        double cpuNs = 0;
        for (const auto& [tid, t] : readThreads(app.pid))
            cpuNs += t.cpuNs;
        cpus.push_back(cpuNs / 1e6);
        times.push_back(painted - app.started);
        std::printf("run %d: start to window painted %.1f ms, processor time %.1f ms\n", run + 1, painted - app.started,
                    cpus.back());
        std::fflush(stdout);
        pause(300);
    }
    result("startup_ms_median", median(times));
    result("startup_ms_min", *std::min_element(times.begin(), times.end()));
    result("startup_ms_max", *std::max_element(times.begin(), times.end()));
    result("startup_cpu_ms_median", median(cpus));
    return 0;
}

int idle(const std::string& binary, const std::string& state, double seconds)
{
    X x;
    const auto scratch = makeTempFolder();
    std::map<std::string, std::string> env;
    const auto chooser = scratch + "/chooser";
    writeText(chooser, "");
    const bool connected = state != "notconnected";
    if (connected)
        env["TONMIRA_TEST_DEVICE"] = "model=3,log=" + scratch + "/device";
    env["TONMIRA_TEST_CHOOSER"] = chooser;
    App app(binary, env);
    const Window w = waitForWindow(x, app, 20000);
    pause(1500);
    if (connected && !connectThroughTheMenu(x, w, scratch + "/device/requests.log"))
        die("the device did not connect");
    if (state == "connected8")
    {
        loadEight(x, w, chooser, writeIrSet(scratch, "idle", 7));
        pause(1000);
        std::ifstream left(chooser);
        std::string line;
        if (std::getline(left, line) && !line.empty())
            die("the chooser was not asked");
    }
    // The pointer leaves the window, as a user's hand leaves the mouse; then the program settles.
    x.moveTo(1590, 990);
    pause(3000);

    const auto a = readThreads(app.pid);
    const double t0 = nowMs();
    pause(seconds * 1000.0);
    const auto b = readThreads(app.pid);
    const double elapsed = (nowMs() - t0) / 1000.0;
    double cpu = 0, wakes = 0;
    for (const auto& [tid, after] : b)
    {
        const auto before = a.find(tid);
        const double c = after.cpuNs - (before != a.end() ? before->second.cpuNs : 0.0);
        const double k = after.wakeups - (before != a.end() ? before->second.wakeups : 0.0);
        cpu += c;
        wakes += k;
        std::printf("thread %d %-16s cpu %7.3f%%  wake-ups %7.1f/s\n", tid, after.name.c_str(), c / elapsed / 1e7,
                    k / elapsed);
    }
    result("idle_" + state + "_cpu_percent", cpu / elapsed / 1e7);
    result("idle_" + state + "_wakeups_per_s", wakes / elapsed);
    removeTree(scratch);
    return 0;
}

// Where the components are, relative to the window's top left corner: found once, in a run of
// the program of its own with the option that lists them.
struct Places
{
    Rect plot, readout, series;
};

Rect relativeTo(const X& x, Window w, Rect r)
{
    int wx = 0, wy = 0, ww = 0, wh = 0;
    x.geometry(w, wx, wy, ww, wh);
    r.x -= wx;
    r.y -= wy;
    return r;
}

Rect onScreen(const X& x, Window w, Rect r)
{
    int wx = 0, wy = 0, ww = 0, wh = 0;
    x.geometry(w, wx, wy, ww, wh);
    r.x += wx;
    r.y += wy;
    return r;
}

Places findPlaces(const X& x, const std::string& binary, const std::string& scratch)
{
    const auto layout = scratch + "/layout";
    App app(binary, { { "TONMIRA_TEST_LAYOUT", layout } });
    const Window w = waitForWindow(x, app, 20000);
    Places p;
    p.plot = relativeTo(x, w, waitInLayout(layout, "/SaveExportBox/irPlot"));
    p.readout = relativeTo(x, w, waitInLayout(layout, "/MixerBox/slider1/slider/readout"));
    p.series = relativeTo(x, w, waitInLayout(layout, "/seriesButton"));
    return p;
}

int latency(const std::string& binary, const std::string& mode, int runs)
{
    X x;
    const auto scratch = makeTempFolder();
    const Places places = findPlaces(x, binary, scratch);
    const auto chooser = scratch + "/chooser";
    writeText(chooser, "");
    App app(binary, { { "TONMIRA_TEST_CHOOSER", chooser } });
    const Window w = waitForWindow(x, app, 20000);
    pause(1500);
    const Rect plot = onScreen(x, w, places.plot);
    const auto empty = waitForStill(x, plot, 200, 5000);
    const auto setA = writeIrSet(scratch, "a", 11, true), setB = writeIrSet(scratch, "b", 5011, true);
    loadEight(x, w, chooser, setA);
    if (waitForChange(x, plot, empty, 10000) < 0)
        die("the eight IRs never reached the plot");
    auto shown = waitForStill(x, plot, 300, 10000);
    if (mode != "parallel")
    {
        const Rect series = onScreen(x, w, places.series);
        x.click(series.cx(), series.cy());
        if (waitForChange(x, plot, shown, 5000) < 0)
            die("series mixing did not change the plot");
        shown = waitForStill(x, plot, 300, 10000);
    }

    std::vector<double> times;
    const Rect readout = onScreen(x, w, places.readout);
    for (int run = 0; run < runs; ++run)
    {
        double pressed = 0;
        if (mode == "load8")
        {
            writeText(chooser, (run % 2 == 0 ? setB : setA) + "\n");
            x.moveTo(plot.cx(), plot.cy());
            x.key(XK_Control_L, true);
            x.key(XK_1, true);
            XSync(x.display, False);
            pressed = nowMs();
            x.key(XK_1, false);
            x.key(XK_Control_L, false);
            XSync(x.display, False);
        }
        else
        {
            // In series mixing only a level into or out of OFF changes the mix.
            const std::string level = mode == "series" ? (run % 2 == 0 ? "-68" : "0") : (run % 2 == 0 ? "-12" : "0");
            x.click(readout.cx(), readout.cy());
            pause(60);
            x.type(level);
            x.key(XK_Return, true);
            XSync(x.display, False);
            pressed = nowMs();
            x.key(XK_Return, false);
            XSync(x.display, False);
        }
        std::vector<uint32_t> settled;
        const double shownAt = waitForSettled(x, plot, shown, 250, 10000, settled);
        if (shownAt < 0)
            die("the plot did not change after run " + std::to_string(run + 1));
        times.push_back(shownAt - pressed);
        std::printf("run %d: %.2f ms\n", run + 1, shownAt - pressed);
        std::fflush(stdout);
        shown = std::move(settled);
    }
    result("latency_" + mode + "_ms_median", median(times));
    result("latency_" + mode + "_ms_p95", percentile(times, 95));
    removeTree(scratch);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string usage = "usage: tonmira_xprobe startup <app> <runs> | idle <app> <notconnected|connected|connected8> "
                              "<seconds> | latency <app> <parallel|series|load8> <runs>";
    if (argc < 4)
        die(usage);
    const std::string what = argv[1], app = argv[2], arg = argv[3];
    if (what == "startup")
        return startup(app, std::atoi(arg.c_str()));
    if (argc < 5)
        die(usage);
    if (what == "idle")
        return idle(app, arg, std::atof(argv[4]));
    if (what == "latency")
        return latency(app, arg, std::atoi(argv[4]));
    die(usage);
}
