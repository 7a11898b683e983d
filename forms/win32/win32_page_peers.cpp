// The peers of the page control and its pages (tab sheets): the tabs, and one container
// window to a page, shown while its tab is selected.
#include "forms/win32/win32_peers.h"

#include <commctrl.h>

#include <vector>

#include "forms/win32/win32_form_window.h"
#include "forms/win32/win32_peer.h"

namespace forms::win32 {

namespace {

// Tabs; each page is a container window of its own inside the tab control's display area,
// shown while its tab is selected. The tab control is a tab stop itself (Left and Right then
// change pages) and a container of its pages: the modal loop's Tab walk (win32_backend.cpp)
// stops on it before it steps into the shown page, which the dialog manager, stepping into any
// WS_EX_CONTROLPARENT window without stopping, would not.
class PageControlPeer : public Win32Peer {
 public:
  PageControlPeer(TPageControl& control, const Placement& at)
      : Win32Peer(control, MakeChildWindow(control, at, WS_EX_CONTROLPARENT, WC_TABCONTROLA,
                                           WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
                  at) {}
  LRESULT Notify(NMHDR* header) override {
    if (header->code == TCN_SELCHANGE) {
      // -1 when no tab is selected: no page to report.
      if (const int selected = TabCtrl_GetCurSel(window_); selected >= 0)
        static_cast<TPageControl&>(control_).UserSelectPage(selected);
      ShowPages();
    }
    return 0;
  }
  void StateChanged() override {
    TabCtrl_SetCurSel(window_, static_cast<TPageControl&>(control_).ActivePageIndex());
    Win32Peer::StateChanged();
    ShowPages();
  }
  void AddPage(HWND page) {
    pages_.push_back(page);
    ShowPages();
  }
  void RemovePage(HWND page) { std::erase(pages_, page); }
  // The display area below the tabs, in the tab control's client coordinates.
  RECT DisplayArea() const {
    const TBounds& b = control_.Bounds();
    RECT area{0, 0, b.Width, b.Height};
    TabCtrl_AdjustRect(window_, FALSE, &area);
    return area;
  }

 private:
  // Every page fills the display area, which depends on the tabs there are; the active one shows.
  void ShowPages() {
    const RECT area = DisplayArea();
    const int active = static_cast<TPageControl&>(control_).ActivePageIndex();
    // Keys must not go to a control on a page that is going out of sight.
    HWND focus = GetFocus();
    for (std::size_t i = 0; i < pages_.size(); ++i)
      if (static_cast<int>(i) != active && focus && IsChild(pages_[i], focus)) SetFocus(window_);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      SetWindowPos(pages_[i], nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (static_cast<int>(i) == active ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
  }
  std::vector<HWND> pages_;
};

HWND MakePage(TControl& control, PageControlPeer& pages) {
  const RECT area = pages.DisplayArea();
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(control.Caption().c_str());
  const int index = TabCtrl_GetItemCount(pages.window());
  SendMessageA(pages.window(), TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
  RegisterContainerClasses();
  return CreateControlWindow(control, WS_EX_CONTROLPARENT, kPageClass, "", WS_CHILD, area.left, area.top,
                             area.right - area.left, area.bottom - area.top, pages.window(), nullptr);
}

class TabSheetPeer : public Win32Peer {
 public:
  TabSheetPeer(TControl& control, PageControlPeer& pages)
      : Win32Peer(control, MakePage(control, pages), {pages.window(), {0, 0}}), pages_(pages) {
    pages_.AddPage(window_);
  }
  ~TabSheetPeer() override { pages_.RemovePage(window_); }
  Placement ChildPlacement() const override { return {window_, {0, 0}}; }
  void StateChanged() override {
    HWND tabs = pages_.window();
    const int count = TabCtrl_GetItemCount(tabs);
    const auto& siblings = control_.Parent()->Controls();
    for (int i = 0; i < count && i < static_cast<int>(siblings.size()); ++i) {
      if (siblings[static_cast<std::size_t>(i)].get() != &control_) continue;
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(control_.Caption().c_str());
      SendMessageA(tabs, TCM_SETITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    EnableWindow(window_, control_.Enabled());
  }

 private:
  PageControlPeer& pages_;
};

}  // namespace

std::unique_ptr<Win32Peer> MakePageControlPeer(TPageControl& control, const Placement& placement) {
  return std::make_unique<PageControlPeer>(control, placement);
}

std::unique_ptr<Win32Peer> MakeTabSheetPeer(TControl& control, Win32Peer& pages) {
  return std::make_unique<TabSheetPeer>(control, static_cast<PageControlPeer&>(pages));
}

}  // namespace forms::win32
