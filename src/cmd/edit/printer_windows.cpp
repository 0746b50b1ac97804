// Printing on Windows: pages laid out with GDI and handed to the print spooler, on the printer the
// settings name or else the default one.
#include <algorithm>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "base/win.h"
#include "cmd/edit/config.h"
#include "cmd/edit/printer.h"
#include "term/winapi.h"

namespace shell {

namespace {

using base::win::narrow;
using base::win::systemText;
using base::win::wide;

// The spooler's own calls, from winspool.drv, which is loaded when first printed with rather than
// at every start of the editor.
using getDefaultPrinterFn = BOOL WINAPI(LPWSTR, LPDWORD);
using openPrinterFn = BOOL WINAPI(LPWSTR, HANDLE*, void*);
using closePrinterFn = BOOL WINAPI(HANDLE);
term::win::sysProc<getDefaultPrinterFn> getDefaultPrinter(L"winspool.drv", "GetDefaultPrinterW");
term::win::sysProc<openPrinterFn> openPrinter(L"winspool.drv", "OpenPrinterW");
term::win::sysProc<closePrinterFn> closePrinter(L"winspool.drv", "ClosePrinter");

// The page: a 10-point fixed-pitch font, and margins of three quarters of an inch from the edges
// of the paper where the printer can print that far out.
constexpr int pointSize = 10;
constexpr int marginPer4Inch = 3;
constexpr std::size_t tabStop = 8;

// defaultPrinter is the name of the default printer; empty when there is none.
std::wstring defaultPrinter(DWORD& err) {
  auto* get = getDefaultPrinter.get();
  if (!get) {
    err = ERROR_PROC_NOT_FOUND;
    return {};
  }
  DWORD n = 0;
  get(nullptr, &n);
  std::wstring name(n, L'\0');
  if (n == 0 || !get(name.data(), &n)) {
    err = ::GetLastError();
    return {};
  }
  name.resize(std::min<std::size_t>(name.size(), n > 0 ? n - 1 : 0));
  return name;
}

// A page's frame in device units: where the lines start and end, and how many fit.
struct pageFrame {
  int left = 0, top = 0, width = 0, lineHeight = 1, lines = 1;
};

pageFrame frameOf(HDC dc) {
  const int dpiX = std::max(::GetDeviceCaps(dc, LOGPIXELSX), 1);
  const int dpiY = std::max(::GetDeviceCaps(dc, LOGPIXELSY), 1);
  const int printW = ::GetDeviceCaps(dc, HORZRES);
  const int printH = ::GetDeviceCaps(dc, VERTRES);
  const int paperW = ::GetDeviceCaps(dc, PHYSICALWIDTH);
  const int paperH = ::GetDeviceCaps(dc, PHYSICALHEIGHT);
  const int offX = ::GetDeviceCaps(dc, PHYSICALOFFSETX);
  const int offY = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
  // The margins are from the paper's edges; the device's origin is where it can begin to print.
  const int mx = dpiX * marginPer4Inch / 4;
  const int my = dpiY * marginPer4Inch / 4;
  pageFrame f;
  f.left = std::max(mx - offX, 0);
  f.top = std::max(my - offY, 0);
  const int right = paperW > 0 ? std::min(printW, paperW - mx - offX) : printW - f.left;
  const int bottom = paperH > 0 ? std::min(printH, paperH - my - offY) : printH - f.top;
  f.width = std::max(right - f.left, dpiX);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  f.lineHeight = std::max<int>(tm.tmHeight + tm.tmExternalLeading, 1);
  f.lines = std::max((bottom - f.top) / f.lineHeight, 1);
  return f;
}

// expandTabs puts spaces for the tabs of a line, to every eighth column.
std::wstring expandTabs(std::wstring_view line) {
  std::wstring out;
  for (wchar_t c : line) {
    if (c == L'\t') {
      out.append(tabStop - out.size() % tabStop, L' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A print job on a printer's device context, which ends it cleanly whichever way the printing
// stops.
class job {
 public:
  explicit job(HDC dc) : dc_(dc) {}
  job(const job&) = delete;
  job& operator=(const job&) = delete;
  ~job() {
    if (started_) ::AbortDoc(dc_);
    if (font_) ::DeleteObject(font_);
    ::DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  void font(HFONT f) { font_ = f; }
  void started() { started_ = true; }
  void ended() { started_ = false; }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<editor::Printer> newPrinter() {
  return std::make_unique<spoolerPrinter>([] {
    auto config = newConfig();
    if (!config) return std::string();
    auto bytes = config->Load();
    return bytes ? printerSetting(*bytes) : std::string();
  });
}

base::Status spoolerPrinter::Print(const std::string& text) {
  return PrintTold(text, {});
}

base::Status spoolerPrinter::PrintTold(const std::string& text,
                                       const std::function<void(std::uint64_t sent)>& told) {
  std::wstring printer = wide(named ? named() : std::string());
  if (printer.empty()) {
    DWORD err = 0;
    printer = defaultPrinter(err);
    if (printer.empty()) {
      if (err == ERROR_FILE_NOT_FOUND) return base::fail("Windows has no default printer");
      return base::fail("can't find the default printer: " + systemText(err));
    }
  }
  const std::string shown = narrow(printer);
  auto failed = [&](DWORD err) { return base::fail(shown + ": " + systemText(err)); };
  // A printer of that name, asked first: a device context for a name that is none says nothing
  // of why.
  auto* open = openPrinter.get();
  auto* close = closePrinter.get();
  if (!open || !close) return failed(ERROR_PROC_NOT_FOUND);
  HANDLE h = nullptr;
  if (!open(printer.data(), &h, nullptr)) return failed(::GetLastError());
  close(h);

  HDC dc = ::CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, nullptr);
  if (!dc) return failed(::GetLastError());
  job j(dc);
  const int dpiY = std::max(::GetDeviceCaps(dc, LOGPIXELSY), 1);
  HFONT font = ::CreateFontW(-::MulDiv(pointSize, dpiY, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Consolas");
  if (!font) return failed(::GetLastError());
  j.font(font);
  ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  const pageFrame frame = frameOf(dc);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  // No more of a line is measured at a time than could fit across the page several times over.
  const std::size_t measure =
      static_cast<std::size_t>(frame.width / std::max<int>(tm.tmAveCharWidth, 1)) * 4 + 16;

  const std::wstring title = wide(this->title);
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = title.c_str();
  if (::StartDocW(dc, &doc) <= 0) return failed(::GetLastError());
  j.started();

  // A page is begun by the first line that needs it, so that a form feed at the end of the text
  // leaves no blank page after it.
  int row = frame.lines;
  bool pageOpen = false;
  auto newPage = [&]() -> bool {
    if (pageOpen && ::EndPage(dc) <= 0) return false;
    pageOpen = ::StartPage(dc) > 0;
    // Some drivers give every page a fresh device context.
    ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    row = 0;
    return pageOpen;
  };
  auto putLine = [&](std::wstring_view s) -> bool {
    if (row >= frame.lines && !newPage()) return false;
    if (!s.empty() && !::TextOutW(dc, frame.left, frame.top + row * frame.lineHeight, s.data(),
                                  static_cast<int>(s.size()))) {
      return false;
    }
    ++row;
    return true;
  };

  std::uint64_t done = 0;
  std::string_view rest = text;
  bool ok = true;
  while (ok && !rest.empty()) {
    const std::size_t end = rest.find_first_of("\n\f");
    const std::u16string u = base::utf16::fromUTF8(rest.substr(0, end));
    std::wstring s =
        expandTabs(std::wstring_view(reinterpret_cast<const wchar_t*>(u.data()), u.size()));
    if (!s.empty() && s.back() == L'\r') s.pop_back();
    // A line too long for the page goes on in the next, never cut inside a character.
    std::wstring_view left = s;
    do {
      std::size_t take = left.size();
      if (!left.empty()) {
        const std::size_t n = std::min(left.size(), measure);
        INT fit = static_cast<INT>(n);
        SIZE size{};
        if (!::GetTextExtentExPointW(dc, left.data(), static_cast<int>(n), frame.width, &fit,
                                     nullptr, &size)) {
          fit = static_cast<INT>(n);
        }
        take = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(fit, 0)), 1, n);
        if (take < left.size() && IS_HIGH_SURROGATE(left[take - 1])) {
          take = take == 1 ? 2 : take - 1;
        }
      }
      ok = putLine(left.substr(0, take));
      left.remove_prefix(std::min(take, left.size()));
    } while (ok && !left.empty());
    if (end != std::string_view::npos && rest[end] == '\f') row = frame.lines;
    const std::size_t used = end == std::string_view::npos ? rest.size() : end + 1;
    done += used;
    rest.remove_prefix(used);
    if (told) told(done);
  }
  // Even nothing to print is one page: a job of none is not one every driver takes.
  if (ok && !pageOpen) ok = newPage();
  if (!ok) return failed(::GetLastError());
  if (pageOpen && ::EndPage(dc) <= 0) return failed(::GetLastError());
  if (::EndDoc(dc) <= 0) return failed(::GetLastError());
  j.ended();
  return base::ok;
}

}  // namespace shell
