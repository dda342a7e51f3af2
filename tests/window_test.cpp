// The window front end under a private X server (Xvfb): real programs run in
// the window with keys arriving as SDL key and text events, and what the
// window shows at each moment the program waits must be, pixel for pixel, the
// picture rendered from the machine state of the same keys run headless.
// The pictures are kept under the build folder (window-shots/) to look at.
#include <gtest/gtest.h>

#if __has_include(<SDL.h>)
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/dosfile.h"
#include "platform/frontend.h"
#include "platform/frontends/key_script.h"
#include "platform/frontends/render/render.h"
#include "platform/frontends/window/layout.h"
#include "platform/frontends/window/window.h"
#include "platform/program.h"
#include "platform/textmode.h"
#include "setup/key_setup.h"
#include "shell/lesson_state.h"
#include "tests/support/test_support.h"

namespace {

pid_t xvfb = -1;

// Starts Xvfb on a free display; false when there is none to start. The screen
// is large enough for the window to open at twice the picture's size, so that
// the scaling is looked at too.
bool StartXvfb(const char* screen = "1600x1200x24") {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::close(fds[0]);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string display;
  pollfd p{fds[0], POLLIN, 0};
  while (::poll(&p, 1, 10000) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    display += c;
  }
  ::close(fds[0]);
  if (display.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return false;
  }
  xvfb = pid;
  ::setenv("DISPLAY", (":" + display).c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // the square wave runs, silently
  return true;
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { started = StartXvfb(); }
  static void TearDownTestSuite() {
    if (xvfb > 0) {
      ::kill(xvfb, SIGTERM);
      ::waitpid(xvfb, nullptr, 0);
      xvfb = -1;
    }
  }
  void SetUp() override {
    if (!started) GTEST_SKIP() << "no Xvfb to open windows on";
  }
  static bool started;
};
bool WindowTest::started = false;

// The SDL key of a PC scan code (the inverse of what the window front end maps).
SDL_Scancode SdlKey(uint8_t scan) {
  static const struct {
    uint8_t scan;
    SDL_Scancode sdl;
  } kKeys[] = {
      {0x01, SDL_SCANCODE_ESCAPE},      {0x0E, SDL_SCANCODE_BACKSPACE},
      {0x0F, SDL_SCANCODE_TAB},         {0x1C, SDL_SCANCODE_RETURN},
      {0x39, SDL_SCANCODE_SPACE},       {0x0B, SDL_SCANCODE_0},
      {0x0C, SDL_SCANCODE_MINUS},       {0x0D, SDL_SCANCODE_EQUALS},
      {0x1A, SDL_SCANCODE_LEFTBRACKET}, {0x1B, SDL_SCANCODE_RIGHTBRACKET},
      {0x27, SDL_SCANCODE_SEMICOLON},   {0x28, SDL_SCANCODE_APOSTROPHE},
      {0x29, SDL_SCANCODE_GRAVE},       {0x2B, SDL_SCANCODE_BACKSLASH},
      {0x33, SDL_SCANCODE_COMMA},       {0x34, SDL_SCANCODE_PERIOD},
      {0x35, SDL_SCANCODE_SLASH},       {0x47, SDL_SCANCODE_HOME},
      {0x48, SDL_SCANCODE_UP},          {0x49, SDL_SCANCODE_PAGEUP},
      {0x4B, SDL_SCANCODE_LEFT},        {0x4D, SDL_SCANCODE_RIGHT},
      {0x4F, SDL_SCANCODE_END},         {0x50, SDL_SCANCODE_DOWN},
      {0x51, SDL_SCANCODE_PAGEDOWN},    {0x52, SDL_SCANCODE_INSERT},
      {0x53, SDL_SCANCODE_DELETE},
  };
  for (auto k : kKeys)
    if (k.scan == scan) return k.sdl;
  if (scan >= 0x02 && scan <= 0x0A) return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + scan - 0x02);
  if (scan >= 0x3B && scan <= 0x44) return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + scan - 0x3B);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
  static const uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == scan)
      return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (kLetters[i] - 'a'));
  return SDL_SCANCODE_UNKNOWN;
}

// Types a key the way a keyboard and the user's layout would: the key event,
// then the text it produced (for keys that produce text).
void PushKey(const platform::ScriptKey& k) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SdlKey(k.scan);
  e.key.keysym.mod = static_cast<Uint16>(((k.shift & platform::kShiftLeft) ? KMOD_LSHIFT : 0) |
                                         ((k.shift & platform::kShiftRight) ? KMOD_RSHIFT : 0));
  ASSERT_NE(e.key.keysym.scancode, SDL_SCANCODE_UNKNOWN) << "scan " << int(k.scan);
  SDL_PushEvent(&e);
  bool text = k.ascii >= 0x20 && k.scan != 0x0E && k.scan != 0x1C && k.scan != 0x01;
  if (text) {
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::string utf8;
    platform::AppendUtf8(utf8, platform::kCp866ToUnicode[k.ascii]);
    std::strncpy(t.text.text, utf8.c_str(), sizeof t.text.text - 1);
    SDL_PushEvent(&t);
  }
}

// Runs a program body over a front end, typing one burst each time the
// program waits for a key (or, for `wait:` bursts, when it first delays), and
// keeps what was on screen at each of those moments.
class Driver : public platform::FrontEnd {
 public:
  Driver(std::unique_ptr<platform::FrontEnd> inner, std::vector<platform::ScriptLine> bursts,
         bool window)
      : inner_(std::move(inner)), bursts_(std::move(bursts)), window_(window) {}
  void Start() override { inner_->Start(); }
  void Stop() override { inner_->Stop(); }
  void WaitForInput() override {
    if (!platform::BiosBufferEmpty()) return;
    Moment();
    if (next_ >= bursts_.size()) platform::Halt(0);  // the script is done: so is the run
    Type(bursts_[next_++]);
    if (window_) inner_->WaitForInput();
  }
  void Delay(unsigned ms) override {
    if (next_ < bursts_.size() && bursts_[next_].waitMs >= 0 && platform::BiosBufferEmpty()) {
      Moment();
      Type(bursts_[next_++]);
    }
    inner_->Delay(window_ ? 1 : ms);  // the window need not sit out the whole wait
  }
  void Poll() override { inner_->Poll(); }
  uint64_t NowMs() override { return inner_->NowMs(); }

  std::vector<platform::VideoState> states;
  std::vector<platform::render::Image> shots;
  std::function<void(size_t)> atMoment;  // runs at each moment the program waits, in the window

 private:
  void Moment() {
    states.push_back(platform::Video());
    if (window_) {
      // Blinking marks are taken while they show, so that the kept pictures
      // show them (the comparison accepts every phase either way).
      if (platform::render::HasBlinkingCells(platform::Video()))
        while ((NowMs() / platform::render::kBlinkPhaseMs) % 2 != 0 ||
               NowMs() % platform::render::kBlinkPhaseMs > platform::render::kBlinkPhaseMs - 60)
          inner_->Delay(5);
      if (atMoment) atMoment(states.size() - 1);
      platform::render::Image img;
      EXPECT_TRUE(platform::window::Screenshot(img));
      shots.push_back(img);
    }
  }
  void Type(const platform::ScriptLine& l) {
    for (const platform::ScriptKey& k : l.keys) {
      if (window_)
        PushKey(k);
      else
        platform::BiosTypeKey(k.scan, k.ascii, k.shift);
    }
  }
  std::unique_ptr<platform::FrontEnd> inner_;
  std::vector<platform::ScriptLine> bursts_;
  bool window_;
  size_t next_ = 0;
};

struct Recording {
  std::vector<platform::VideoState> states;
  std::vector<platform::render::Image> shots;
};

Recording RunBody(void (*body)(), const std::string& script, bool window,
                  const std::string& programPath = std::string(TUTOR_BIN_DIR) + "/tutor",
                  const platform::FrontEndOptions* options = nullptr,
                  std::function<void(size_t)> atMoment = {}) {
  std::vector<platform::ScriptLine> lines;
  std::string error;
  EXPECT_TRUE(platform::ParseKeyScript(script, lines, error)) << error;
  testing_support::FreshMachine();
  platform::SetProgramPath(programPath);
  std::unique_ptr<platform::FrontEnd> inner;
  if (window) {
    platform::FrontEndOptions opt;
    opt.programName = "window test";
    opt.squarePixels = true;  // each picture pixel a whole square of the window's
    if (options) opt = *options;
    inner = platform::MakeWindowFrontEnd(opt, error);
  } else {
    inner = platform::MakeHeadlessFrontEnd({}, error);
  }
  auto driver = std::make_unique<Driver>(std::move(inner), lines, window);
  Driver* d = driver.get();
  d->atMoment = std::move(atMoment);
  platform::SetActiveFrontEnd(std::move(driver));
  d->Start();
  testing_support::RunUntilHalt(body);
  Recording r{d->states, d->shots};
  d->Stop();
  platform::SetActiveFrontEnd(nullptr);
  return r;
}

std::string ShotDir() {
  std::string dir = std::string(TUTOR_TEST_BUILD_DIR) + "/window-shots";
  ::mkdir(dir.c_str(), 0755);
  return dir;
}

// The window's picture must equal the rendered headless state at one of the
// blink and cursor phases (the window shows whichever phase the clock is in).
void Compare(const std::string& name, const Recording& window, const Recording& headless,
             platform::palette::Scheme scheme = platform::palette::Scheme::Standard) {
  ASSERT_EQ(window.states.size(), headless.states.size()) << name << ": both runs wait as often";
  ASSERT_EQ(window.shots.size(), window.states.size());
  const std::string dir = ShotDir();
  for (size_t i = 0; i < window.shots.size(); ++i) {
    EXPECT_EQ(std::memcmp(window.states[i].text, headless.states[i].text, platform::kTextBytes), 0)
        << name << " moment " << i << ": the same keys give the same screen\n"
        << testing_support::SideBySide(headless.states[i].text, window.states[i].text);
    bool match = false;
    platform::render::Image expected;
    for (int phase = 0; phase < 4 && !match; ++phase) {
      platform::render::Options opt;
      opt.border = platform::window::kBorder;
      opt.blinkShown = phase & 1;
      opt.cursorShown = phase & 2;
      opt.scheme = scheme;
      platform::render::RenderScreen(headless.states[i], opt, expected);
      match = expected.width == window.shots[i].width &&
              expected.height == window.shots[i].height && expected.rgba == window.shots[i].rgba;
    }
    char base[64];
    std::snprintf(base, sizeof base, "/%s-%02zu", name.c_str(), i + 1);
    platform::render::WritePng(dir + base + "-window.png", window.shots[i]);
    platform::render::WritePng(dir + base + "-headless.png", expected);
    EXPECT_TRUE(match) << name << " moment " << i + 1 << ": the window differs from the rendered "
                       << "headless screen (see " << dir << base << "-*.png)";
  }
}

TEST_F(WindowTest, TutorTitleNameEntryAndClassChoiceLookAsRendered) {
  // The title (ended by a key), the name entry, typing, the class strip with its
  // plate, moving along it, the leave dialog, and leaving.
  const std::string script =
      "wait:500 Space\n"
      "\"Петров\"\n"
      "Enter\n"
      "\"Петя\"\n"
      "Enter\n"
      "Right\n"
      "Left Left\n"
      "Esc\n"
      "Space\n"
      "Enter\n"
      "Esc\n"
      "Enter\n";
  Recording headless = RunBody(TutorMain, script, false);
  Recording window = RunBody(TutorMain, script, true);
  ASSERT_GE(headless.states.size(), 10u);
  Compare("tutor", window, headless);
}

// Does some moment's screen hold this text (UTF-8, turned into CP866)?
bool Shows(const Recording& r, const char* utf8) {
  std::string cp;
  platform::Utf8ToCp866(utf8, cp);
  for (const platform::VideoState& v : r.states) {
    std::string chars;
    for (int i = 0; i < platform::kRows * platform::kCols; ++i)
      chars += static_cast<char>(v.text[i * 2]);
    if (chars.find(cp) != std::string::npos) return true;
  }
  return false;
}

// A class-5 course of its own beside a program path in a fresh folder, built
// by lessonc: a root menu with a submenu, and a lesson of one letter-entry task
// (two gaps), so the test sees menus, gap marks and the grading screen whatever
// the sample course holds.
class CourseFolder {
 public:
  CourseFolder() {
    char pattern[] = "/tmp/window-course-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    root_ = pattern;
    const std::string src = root_ + "/src";
    ::mkdir(src.c_str(), 0755);
    Write(src + "/menu.txt",
          "[M0]\n"
          "Русский язык, 5 класс.\n"
          "$.\n"
          "Орфография.[M1]\n"
          "Ещё раз буквы.{bukvy}\n"
          "#\n"
          "[M1]\n"
          "Орфография.\n"
          "$.\n"
          "Пропущенные буквы.{bukvy}\n"
          "#\n");
    Write(src + "/bukvy.les",
          "@H\n"
          "Пропущенные буквы\n"
          "@W\n"
          "Вставьте пропущенные буквы.\n"
          "$\n"
          "г<О>ра, тр<А>ва\n"
          "#\n");
    const std::string cmd = std::string(TUTOR_BIN_DIR) + "/lessonc build --class 5 -o " + root_ +
                            " " + src + "/menu.txt " + src + " >/dev/null";
    const std::string copy = "cp " + std::string(TUTOR_BIN_DIR) + "/russ_key.tab " + root_ + "/";
    ok_ = std::system(cmd.c_str()) == 0 && std::system(copy.c_str()) == 0;
  }
  ~CourseFolder() {
    if (!root_.empty()) std::system(("rm -rf " + root_).c_str());
  }
  bool ok() const { return ok_; }
  std::string Program() const { return root_ + "/tutor"; }

 private:
  static void Write(const std::string& path, const char* text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fputs(text, f);
    std::fclose(f);
  }
  std::string root_;
  bool ok_ = false;
};

TEST_F(WindowTest, TutorMenusLetterEntryAndGradingLookAsRendered) {
  CourseFolder course;
  ASSERT_TRUE(course.ok()) << "lessonc could not build the test course";
  // Name, class 5, the root menu and its submenu, the lesson: the page with its
  // gap marks, one wrong letter and one right, the end box, the grading screen
  // with its big mark, back in the menus, and out.
  const std::string script =
      "wait:500 Space\n"
      "\"Петров\" Enter\n"
      "\"Петя\" Enter\n"
      "Enter\n"
      "Enter\n"
      "Enter\n"
      "\"А\" Enter\n"
      "\"А\" Enter\n"
      "Enter\n"
      "Enter\n"
      "Esc\n"
      "Esc\n"
      "Esc\n"
      "Enter\n";
  Recording headless = RunBody(TutorMain, script, false, course.Program());
  ASSERT_GE(headless.states.size(), 12u);
  // The moments the test is about are there at all.
  EXPECT_TRUE(Shows(headless, "Пропущенные буквы  ")) << "the submenu";
  EXPECT_TRUE(Shows(headless, "г\x0E\x0Fра, тр\x0E\x0Fва")) << "the page with its gap marks";
  EXPECT_TRUE(Shows(headless, "Я ставлю Вам оценку")) << "the grading screen";
  Recording window = RunBody(TutorMain, script, true, course.Program());
  Compare("course", window, headless);
}

TEST_F(WindowTest, SampleCourseMenuLooksAsRendered) {
  // The root menu of class 5 of the course the build puts beside the program,
  // whatever it holds, and back out through the class choice.
  const std::string script =
      "wait:500 Space\n"
      "\"Петров\" Enter\n"
      "\"Петя\" Enter\n"
      "Enter\n"
      "Down\n"
      "Esc\n"
      "Esc\n"
      "Enter\n";
  Recording headless = RunBody(TutorMain, script, false);
  ASSERT_GE(headless.states.size(), 7u);
  EXPECT_TRUE(Shows(headless, "Выбоp стpоки")) << "the menu and its help row";
  Recording window = RunBody(TutorMain, script, true);
  Compare("sample", window, headless);
}

TEST_F(WindowTest, KeylettersKeyboardPictureLooksAsRendered) {
  const std::string dir = std::string(TUTOR_TEST_BUILD_DIR) + "/window-keyletters";
  ::mkdir(dir.c_str(), 0755);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  std::remove("russ_key.tab");  // an empty table to fill
  auto body = [] { RunKeySetup(SetupKind::Letters); };
  static void (*fn)() = nullptr;
  fn = +body;
  const std::string script = "\"f\"\n\",\"\nShift+\"d\"\nRight\nEsc\n";
  Recording headless = RunBody(fn, script, false);
  Recording window = RunBody(fn, script, true);
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_GE(headless.states.size(), 4u);
  Compare("keyletters", window, headless);
}

TEST_F(WindowTest, KeysignsSignRowLooksAsRendered) {
  const std::string dir = std::string(TUTOR_TEST_BUILD_DIR) + "/window-keysigns";
  ::mkdir(dir.c_str(), 0755);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  std::remove("russ_key.tab");
  auto body = [] { RunKeySetup(SetupKind::Signs); };
  static void (*fn)() = nullptr;
  fn = +body;
  // A sign on a key, the next sign, wrapping to the last sign, then Esc.
  const std::string script = "\"1\"\nRight\n\"2\"\nLeft\nLeft\nEsc\n";
  Recording headless = RunBody(fn, script, false);
  Recording window = RunBody(fn, script, true);
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_GE(headless.states.size(), 4u);
  Compare("keysigns", window, headless);
}

// The picture of the same screen as time passes: the cursor and the blinking
// cells turn with their phases while nothing else is drawn again, and every
// picture the window shows is the whole screen rendered at some phase.
TEST_F(WindowTest, BlinkAndCursorTurnsKeepThePictureWhole) {
  testing_support::FreshMachine();
  platform::SelectScanLines350(true);
  for (int r = 0; r < platform::kRows; ++r)
    for (int c = 0; c < platform::kCols; ++c)
      platform::PutCell(r, c, static_cast<uint8_t>('A' + (r + c) % 26),
                        static_cast<uint8_t>(0x1E + r % 3));
  const struct { int row, col; } kBlinking[] = {{0, 0}, {3, 17}, {12, 40}, {12, 41}, {24, 79}};
  for (auto b : kBlinking) platform::PutCell(b.row, b.col, 0xDB, 0xCE);  // a block that blinks
  platform::SetCursorType(6, 7);
  platform::SetCursorPos(7, 30);
  ASSERT_TRUE(platform::CursorShown());

  std::string error;
  platform::FrontEndOptions opt;
  opt.programName = "phases";
  platform::SetActiveFrontEnd(platform::MakeWindowFrontEnd(opt, error));
  platform::ActiveFrontEnd().Start();
  platform::render::Image phases[4];
  for (int phase = 0; phase < 4; ++phase) {
    platform::render::Options o;
    o.border = platform::window::kBorder;
    o.blinkShown = phase & 1;
    o.cursorShown = phase & 2;
    platform::render::RenderScreen(platform::Video(), o, phases[phase]);
  }
  bool seen[4] = {};
  const std::string dir = ShotDir();
  // Samples 70 ms apart over more than a blink phase: both blink phases and
  // both cursor phases come up.
  for (int i = 0; i < 10; ++i) {
    platform::DelayMs(70);
    platform::render::Image shot;
    ASSERT_TRUE(platform::window::Screenshot(shot));
    int match = -1;
    for (int phase = 0; phase < 4 && match < 0; ++phase)
      if (shot.width == phases[phase].width && shot.height == phases[phase].height &&
          shot.rgba == phases[phase].rgba)
        match = phase;
    if (match < 0)
      platform::render::WritePng(dir + "/phases-" + std::to_string(i) + "-window.png", shot);
    ASSERT_GE(match, 0) << "sample " << i << " is no whole picture of the screen (see " << dir
                        << "/phases-" << i << "-window.png)";
    seen[match] = true;
  }
  EXPECT_TRUE(seen[0] || seen[2]) << "blinking cells hidden";
  EXPECT_TRUE(seen[1] || seen[3]) << "blinking cells shown";
  EXPECT_TRUE(seen[0] || seen[1]) << "cursor hidden";
  EXPECT_TRUE(seen[2] || seen[3]) << "cursor shown";
  platform::ActiveFrontEnd().Stop();
  platform::SetActiveFrontEnd(nullptr);
}

// Keys as SDL delivers them, and what BIOS service 00h then hands the program.
TEST_F(WindowTest, SdlKeysBecomeBiosKeysWithScrollLockAndShift) {
  testing_support::FreshMachine();
  std::string error;
  platform::FrontEndOptions opt;
  opt.programName = "keys";
  platform::SetActiveFrontEnd(platform::MakeWindowFrontEnd(opt, error));
  platform::ActiveFrontEnd().Start();
  auto key = [](SDL_Scancode sc, Uint16 mod, const char* text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    if (text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::strncpy(t.text.text, text, sizeof t.text.text - 1);
      SDL_PushEvent(&t);
    }
  };
  struct Case {
    SDL_Scancode sc;
    Uint16 mod;
    const char* text;
    uint16_t bios;  // scan code << 8 | ASCII
    uint8_t shift;  // the shift bits in the flag byte once the key is taken
  } cases[] = {
      {SDL_SCANCODE_F, 0, "а", 0x21A0, 0},  // Russian layout: the key of а
      {SDL_SCANCODE_F, KMOD_LSHIFT, "А", 0x2180, platform::kShiftLeft},
      {SDL_SCANCODE_SEMICOLON, KMOD_RSHIFT, "Ж", 0x2786, platform::kShiftRight},
      {SDL_SCANCODE_A, 0, "a", 0x1E61, 0},
      {SDL_SCANCODE_RETURN, 0, nullptr, 0x1C0D, 0},
      {SDL_SCANCODE_ESCAPE, 0, nullptr, 0x011B, 0},
      {SDL_SCANCODE_BACKSPACE, 0, nullptr, 0x0E08, 0},
      {SDL_SCANCODE_LEFT, 0, nullptr, 0x4B00, 0},
      {SDL_SCANCODE_F1, 0, nullptr, 0x3B00, 0},
      {SDL_SCANCODE_F1, KMOD_LSHIFT, nullptr, 0x5400, platform::kShiftLeft},
      {SDL_SCANCODE_KP_8, 0, nullptr, 0x4800, 0},  // Num Lock off: Up
      {SDL_SCANCODE_C, KMOD_LCTRL, nullptr, 0x2E03, 0},
      {SDL_SCANCODE_SPACE, 0, " ", 0x3920, 0},
  };
  for (const Case& c : cases) {
    key(c.sc, c.mod, c.text);
    uint16_t got = platform::BiosReadKey();
    EXPECT_EQ(got, c.bios) << "SDL scancode " << int(c.sc) << " gave " << std::hex << got;
    EXPECT_EQ(platform::BiosShiftFlags() & 3, c.shift);
  }
  // Scroll Lock is a state the program looks at while a section loads.
  key(SDL_SCANCODE_SCROLLLOCK, KMOD_SCROLL, nullptr);
  platform::DelayMs(5);  // the window looks at its events while the program waits
  EXPECT_FALSE(platform::BiosKeyWaiting()) << "no key in the buffer";
  EXPECT_TRUE(platform::BiosShiftFlags() & platform::kScrollLock);
  key(SDL_SCANCODE_SCROLLLOCK, 0, nullptr);
  platform::DelayMs(5);
  EXPECT_FALSE(platform::BiosKeyWaiting());
  EXPECT_FALSE(platform::BiosShiftFlags() & platform::kScrollLock);

  // Closing the window switches the machine off.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  int code = testing_support::RunUntilHaltF([] { platform::BiosReadKey(); });
  EXPECT_EQ(code, 0);
  platform::ActiveFrontEnd().Stop();
  platform::SetActiveFrontEnd(nullptr);
}

// --- The window on real screens, with a window manager -------------------

pid_t openbox = -1;

// Runs a command of the X tools (xdotool, xprop) on the test's display.
int X(const std::string& command) {
  return std::system(
      (command + (std::getenv("TUTOR_TEST_SHOW_X") ? "" : " >/dev/null 2>&1")).c_str());
}

// The test's window, found by its process and given the focus; then
// `command` (where WIN stands for the window).
int OnWindow(std::string command) {
  std::string id;
  if (FILE* p = ::popen(
          ("xdotool search --pid " + std::to_string(::getpid()) + " 2>/dev/null").c_str(), "r")) {
    char buf[64];
    if (std::fgets(buf, sizeof buf, p)) id = std::strtok(buf, "\n");
    ::pclose(p);
  }
  if (id.empty()) return -1;
  X("xdotool windowactivate --sync " + id);
  for (size_t at; (at = command.find("WIN")) != std::string::npos;) command.replace(at, 3, id);
  return X("xdotool " + command);
}

struct ScreenSize {
  int w, h;
};

// Xvfb at the screen size of a classroom PC, with openbox managing the
// windows: without a window manager X leaves a window's size alone whatever
// SDL asks, and full screen is the window manager's doing.
class ScreenTest : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    const std::string screen =
        std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h) + "x24";
    if (!StartXvfb(screen.c_str())) GTEST_SKIP() << "no Xvfb to open windows on";
    if (X("command -v openbox") != 0 || X("command -v xdotool") != 0 || X("command -v xprop") != 0)
      GTEST_SKIP() << "openbox, xdotool and xprop are needed";
    openbox = ::fork();
    if (openbox == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 1), ::dup2(null, 2);
      ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // openbox is up when it has named itself on the root window and listed
    // what it supports; a little later it has settled.
    for (int i = 0;
         i < 100 && (X("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window") != 0 ||
                     X("xprop -root _NET_SUPPORTED | grep -q _NET_WM_STATE_FULLSCREEN") != 0);
         ++i)
      ::usleep(50000);
    ::usleep(300000);
    // SDL waits for the window manager to map a new window; should it never
    // do so, the test fails here within two minutes instead of hanging.
    ::alarm(120);
  }
  void TearDown() override {
    ::alarm(0);
    for (pid_t* p : {&openbox, &xvfb})
      if (*p > 0) {
        ::kill(*p, SIGTERM);
        ::waitpid(*p, nullptr, 0);
        *p = -1;
      }
  }
};

// The picture the window should show: the screen rendered by the renderer,
// each window pixel the nearest picture pixel of where the window placed it,
// border colour around it.
platform::render::Image ExpectedWindow(const platform::window::Shown& g,
                                       platform::palette::Scheme scheme, bool cursorShown,
                                       bool blinkShown) {
  platform::render::Options o;
  o.border = platform::window::kBorder;
  o.scheme = scheme;
  o.cursorShown = cursorShown;
  o.blinkShown = blinkShown;
  platform::render::Image pic, out;
  platform::render::RenderScreen(platform::Video(), o, pic);
  out.width = g.windowW;
  out.height = g.windowH;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  const platform::render::Rgb border = platform::palette::Paper(platform::Video().border, scheme);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      platform::render::Rgb c = border;
      const int dx = x - g.picture.x, dy = y - g.picture.y;
      if (dx >= 0 && dy >= 0 && dx < g.picture.w && dy < g.picture.h)
        c = pic.At(static_cast<int>(int64_t{dx} * pic.width / g.picture.w),
                   static_cast<int>(int64_t{dy} * pic.height / g.picture.h));
      uint8_t* q = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
      q[0] = c.r, q[1] = c.g, q[2] = c.b, q[3] = 0xFF;
    }
  return out;
}

// Waits (pumping the window) until `ready` holds for the window's geometry;
// gives the last one seen.
platform::window::Shown WaitFor(const std::function<bool(const platform::window::Shown&)>& ready) {
  platform::window::Shown g;
  for (int i = 0; i < 60; ++i) {
    platform::ActiveFrontEnd().Delay(50);
    EXPECT_TRUE(platform::window::Geometry(g));
    if (ready(g)) {
      // The window manager may still be settling: once more after a pause.
      platform::ActiveFrontEnd().Delay(150);
      platform::window::Geometry(g);
      return g;
    }
  }
  return g;
}

// The window's pixels against the renderer's picture at the window's scale;
// the window's picture is kept as NAME.png and, on a mismatch, the expected one.
void ExpectWindowShows(const std::string& name, platform::palette::Scheme scheme) {
  platform::render::Image raw;
  ASSERT_TRUE(platform::window::RawScreenshot(raw));
  platform::window::Shown g;
  ASSERT_TRUE(platform::window::Geometry(g));
  const std::string dir = ShotDir();
  platform::render::WritePng(dir + "/" + name + ".png", raw);
  bool match = false;
  platform::render::Image expected;
  for (int phase = 0; phase < 4 && !match; ++phase) {
    expected = ExpectedWindow(g, scheme, phase & 1, phase & 2);
    match =
        expected.width == raw.width && expected.height == raw.height && expected.rgba == raw.rgba;
  }
  if (!match) platform::render::WritePng(dir + "/" + name + "-expected.png", expected);
  EXPECT_TRUE(match) << name << ": the window differs from the rendered picture at its scale (see "
                     << dir << "/" << name << "*.png)";
}

// The shape of the inside (the 640-pixel-wide text picture without its border)
// as the window shows it, width over height.
double InsideShape(const platform::window::Shown& g) {
  const int lines = platform::render::CellHeight(platform::Video()) * platform::kRows;
  const double insideW = g.picture.w * 640.0 / (640 + 2 * platform::window::kBorder);
  const double insideH = g.picture.h * double(lines) / (lines + 2 * platform::window::kBorder);
  return insideW / insideH;
}

// The scale across: window pixels per picture pixel.
double ScaleOf(const platform::window::Shown& g) {
  return g.picture.w / double(640 + 2 * platform::window::kBorder);
}

TEST_P(ScreenTest, OpensLargeScalesOnResizeTogglesFullScreenAndShape) {
  const ScreenSize screen = GetParam();
  const std::string tag = std::to_string(screen.w) + "x" + std::to_string(screen.h);
  platform::FrontEndOptions opt;
  opt.programName = "tutor";
  opt.windowTitle = "Репетитор по русскому языку, 5-9 классы";
  // To the class choice; there the window is put through its paces.
  const std::string script = "wait:500 Space\n\"Петров\" Enter\n\"Петя\" Enter\nEsc\nEnter\n";
  bool checked = false;
  auto paces = [&](size_t moment) {
    if (moment != 3) return;  // the class choice
    checked = true;
    const auto standard = platform::palette::Scheme::Standard;
    // Opens in the 4:3 shape, as large as the screen less the frame allows.
    platform::window::Shown g = WaitFor([](const platform::window::Shown&) { return true; });
    EXPECT_FALSE(g.squarePixels);
    EXPECT_FALSE(g.fullScreen);
    EXPECT_NEAR(InsideShape(g), 4.0 / 3.0, 0.01);
    EXPECT_LE(g.windowW, screen.w);
    EXPECT_LE(g.windowH, screen.h);
    // Taller or wider would not fit: one side of the inside is within the
    // frame's few pixels of the screen's.
    const double insideW = ScaleOf(g) * 640, insideH = insideW * 3 / 4;
    EXPECT_TRUE(insideW > screen.w - 40 || insideH > screen.h - 60)
        << "window " << g.windowW << "x" << g.windowH << " on " << tag;
    ExpectWindowShows("screen-" + tag + "-1-opened", standard);

    // A resize: the picture follows at the largest scale that fits.
    OnWindow("windowsize --sync WIN 900 700");
    g = WaitFor(
        [](const platform::window::Shown& s) { return s.windowW == 900 && s.windowH == 700; });
    ASSERT_EQ(g.windowW, 900);
    ASSERT_EQ(g.windowH, 700);
    EXPECT_NEAR(InsideShape(g), 4.0 / 3.0, 0.01);
    EXPECT_NEAR(ScaleOf(g) * 640, 900, 2) << "the width limits the picture";
    ExpectWindowShows("screen-" + tag + "-2-resized", standard);

    // Alt+Enter: the whole screen; the picture as large as it goes there.
    OnWindow("key --clearmodifiers alt+Return");
    g = WaitFor([](const platform::window::Shown& s) { return s.fullScreen && s.windowH > 700; });
    EXPECT_TRUE(g.fullScreen);
    EXPECT_EQ(g.windowW, screen.w);
    EXPECT_EQ(g.windowH, screen.h);
    ExpectWindowShows("screen-" + tag + "-3-full", standard);

    // F12 in full screen: square pixels, at a whole scale where one is near.
    OnWindow("key F12");
    g = WaitFor([](const platform::window::Shown& s) { return s.squarePixels; });
    EXPECT_TRUE(g.squarePixels);
    EXPECT_NEAR(InsideShape(g), 640.0 / (platform::render::CellHeight(platform::Video()) * 25),
                0.01);
    const double largest = std::min(screen.w / 640.0, screen.h / 350.0);
    const double whole = std::floor(largest);
    if (whole >= platform::window::kWholeScaleShare * largest) {
      EXPECT_DOUBLE_EQ(ScaleOf(g), whole) << "a whole scale fits the screen";
    }
    ExpectWindowShows("screen-" + tag + "-4-full-square", standard);

    // Alt+Enter again: back to the window; F12 back to 4:3.
    OnWindow("key --clearmodifiers alt+Return");
    g = WaitFor([](const platform::window::Shown& s) { return !s.fullScreen; });
    EXPECT_FALSE(g.fullScreen);
    OnWindow("key F12");
    g = WaitFor([](const platform::window::Shown& s) { return !s.squarePixels; });
    EXPECT_FALSE(g.squarePixels);
    EXPECT_LT(g.windowW, screen.w);
    ExpectWindowShows("screen-" + tag + "-5-back", standard);

    // F11 is full screen too.
    OnWindow("key F11");
    g = WaitFor([](const platform::window::Shown& s) { return s.fullScreen; });
    EXPECT_TRUE(g.fullScreen);
    OnWindow("key F11");
    g = WaitFor([](const platform::window::Shown& s) { return !s.fullScreen; });
    EXPECT_FALSE(g.fullScreen);

    // Shift+F12: the high-contrast colours.
    OnWindow("key shift+F12");
    g = WaitFor([](const platform::window::Shown& s) { return s.highContrast; });
    EXPECT_TRUE(g.highContrast);
    ExpectWindowShows("screen-" + tag + "-6-contrast", platform::palette::Scheme::HighContrast);
    OnWindow("key shift+F12");
    g = WaitFor([](const platform::window::Shown& s) { return !s.highContrast; });

    // None of the window's keys reached the program.
    EXPECT_TRUE(platform::BiosBufferEmpty());
  };
  RunBody(TutorMain, script, true, std::string(TUTOR_BIN_DIR) + "/tutor", &opt, paces);
  EXPECT_TRUE(checked) << "the program never reached the class choice";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest,
                         ::testing::Values(ScreenSize{1280, 1024}, ScreenSize{1366, 768}),
                         [](const auto& param) {
                           return std::to_string(param.param.w) + "x" +
                                  std::to_string(param.param.h);
                         });

// A lesson in the high-contrast colours, from the command line's --contrast:
// every picture the window shows against the renderer's in that scheme.
TEST_F(WindowTest, LessonInHighContrastLooksAsRendered) {
  CourseFolder course;
  ASSERT_TRUE(course.ok());
  const std::string script =
      "wait:500 Space\n\"Петров\" Enter\n\"Петя\" Enter\nEnter\nEnter\nEnter\n\"А\" Enter\n"
      "\"А\" Enter\nEnter\nEnter\nEsc\nEsc\nEsc\nEnter\n";
  platform::FrontEndOptions opt;
  opt.programName = "tutor";
  opt.highContrast = true;
  opt.squarePixels = true;
  Recording headless = RunBody(TutorMain, script, false, course.Program());
  Recording window = RunBody(TutorMain, script, true, course.Program(), &opt);
  ASSERT_GE(headless.states.size(), 5u);
  Compare("contrast", window, headless, platform::palette::Scheme::HighContrast);
}

}  // namespace

#else
TEST(WindowTest, NeedsSdl) {
  GTEST_SKIP() << "built without SDL2";
}
#endif
