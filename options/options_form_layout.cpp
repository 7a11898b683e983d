// The options dialog's layout (positions and sizes in pixels, as its form resource has them),
// the controls' states before the first showing, FormCreate's captions, and the wiring of the
// handlers.
#include "options/option_glyphs.h"
#include "options/options_form.h"
#include "options/qh_consts.h"

namespace options {

using forms::TBitBtnKind;
using forms::TBounds;
using forms::TCheckBox;
using forms::TControl;
using forms::TGroupBox;
using forms::TLabel;
using forms::TSpeedButton;
using forms::TTabSheet;

namespace {

constexpr int kRowHeight = 16;
// FormShow and GrowToHold only raise a grid's row count, so with 12 rows up to 11 entries fit
// before a grid has to grow.
constexpr int kInitialRows = 12;  // the header and 11 data rows
constexpr TBounds kPage{0, 0, 417, 257};
// The columns stay just inside the grid's width: 99 + 308 = 407 of 412 pixels for Exceptions, and
// 404 of 408 for the narrower DLLs.
constexpr TBounds kGrid{2, 16, 412, 207};
// Both list pages use the same two places: the grid ends at 16 + 207 = 223, the buttons start at
// 228, and the right one ends at 338 + 75 = 413, inside the page's 417.
constexpr TBounds kAddButton{258, 228, 75, 25};
constexpr TBounds kSubButton{338, 228, 75, 25};

// Sets the state before ConnectHandlers has given the box an OnClick, so no enable rule of the
// dialog runs here. What a checked or unchecked box implies for other controls is set by hand at
// the end of BuildLayout.
TCheckBox* MakeBox(TControl& parent, const char* name, int left, int top, int width, bool checked) {
  auto* box = TControl::Make<TCheckBox>(parent, name, TBounds{left, top, width, 17});
  box->SetChecked(checked);
  return box;
}

}  // namespace

// The order matters: BuildLayout writes through OpenDLL, and both ConnectHandlers and FormCreate
// dereference the control pointers that BuildLayout fills in. With the fallback for a null
// function, OKClick can call saveOptions_ without a check.
TOptionsForm::TOptionsForm(TControl*, SaveOptionsFunction saveOptions)
    : TForm("OptionsForm", TBounds{0, 0, 433, 337}), saveOptions_(saveOptions ? saveOptions : &SaveCommittedOptions) {
  OpenDLL = &openDll_;
  BuildLayout();
  ConnectHandlers();
  FormCreate(this);
}

TOptionsForm::~TOptionsForm() = default;

// A parent has to exist before its children: the form, then Big, the tab sheets, the group boxes
// and their contents. Positions count from the parent's corner, which is why each page can reuse
// kPage and kGrid.
void TOptionsForm::BuildLayout() {
  Big = Make<forms::TPageControl>(*this, "Big", TBounds{4, 4, 425, 285});

  Tab1 = Make<TTabSheet>(*Big, "Tab1", kPage);
  Label1 = Make<TLabel>(*Tab1, "Label1", TBounds{2, 1, 200, 13});
  // Column 0 holds the type and column 1 the message; ExceptionsDrawCell picks the list by that
  // number.
  Exceptions = Make<forms::TDrawGrid>(*Tab1, "Exceptions", kGrid, std::vector<int>{99, 308}, kInitialRows,
                                      kRowHeight);
  Activate_Handle = MakeBox(*Tab1, "Activate_Handle", 2, 232, 200, true);
  Add = Make<TSpeedButton>(*Tab1, "Add", kAddButton);
  Sub = Make<TSpeedButton>(*Tab1, "Sub", kSubButton);

  Tab2 = Make<TTabSheet>(*Big, "Tab2", kPage);
  Label2 = Make<TLabel>(*Tab2, "Label2", TBounds{2, 1, 200, 13});
  DLLs = Make<forms::TDrawGrid>(*Tab2, "DLLs", TBounds{kGrid.Left, kGrid.Top, 408, kGrid.Height},
                                std::vector<int>{404}, kInitialRows, kRowHeight);
  Add2 = Make<TSpeedButton>(*Tab2, "Add2", kAddButton);
  Sub2 = Make<TSpeedButton>(*Tab2, "Sub2", kSubButton);
  for (TSpeedButton* button : {Add, Add2}) button->SetGlyph(AddGlyph());
  for (TSpeedButton* button : {Sub, Sub2}) button->SetGlyph(SubGlyph());

  Tab3 = Make<TTabSheet>(*Big, "Tab3", kPage);
  EMail_Options = Make<TGroupBox>(*Tab3, "EMail_Options", kPage);
  Label3 = Make<TLabel>(*EMail_Options, "Label3", TBounds{12, 20, 150, 13});
  Address = Make<forms::TEdit>(*EMail_Options, "Address", TBounds{12, 36, 193, 21});
  Label4 = Make<TLabel>(*EMail_Options, "Label4", TBounds{212, 20, 150, 13});
  Obj = Make<forms::TEdit>(*EMail_Options, "Obj", TBounds{212, 36, 193, 21});
  Label5 = Make<TLabel>(*EMail_Options, "Label5", TBounds{12, 68, 150, 13});
  Msg = Make<forms::TMemo>(*EMail_Options, "Msg", TBounds{12, 84, 393, 110});
  Send_Email = MakeBox(*EMail_Options, "Send_Email", 12, 206, 200, true);

  Tab4 = Make<TTabSheet>(*Big, "Tab4", kPage);
  LogSave = Make<TGroupBox>(*Tab4, "LogSave", TBounds{4, 2, 409, 98});
  SaveAll = MakeBox(*LogSave, "SaveAll", 8, 16, 300, false);
  // Checked here while SaveAll is not: the two exclude each other, and SaveAllClick clears this
  // box when SaveAll is checked.
  RewriteLog = MakeBox(*LogSave, "RewriteLog", 8, 34, 390, true);
  LogNumbers = Make<TLabel>(*LogSave, "LogNumbers", TBounds{24, 56, 150, 13});
  ErrorsNumber = Make<forms::TEdit>(*LogSave, "ErrorsNumber", TBounds{180, 52, 49, 21});
  ErrorsNumber->SetText("0");
  // The range must match kMinErrors and kMaxErrors, to which FormShow clamps a stored count: 50000
  // shows as 32000. CommitControls takes the count from this control's position, not from the
  // edit's text.
  UpDown = Make<forms::TUpDown>(*LogSave, "UpDown", TBounds{229, 52, 15, 21}, *ErrorsNumber, 0, 32000);
  LogNotDuplicate = MakeBox(*LogSave, "LogNotDuplicate", 8, 76, 300, true);

  LogAddress = Make<TGroupBox>(*Tab4, "LogAddress", TBounds{4, 102, 409, 58});
  WriteAddress = MakeBox(*LogAddress, "WriteAddress", 8, 16, 300, false);
  WriteAddNoLine = MakeBox(*LogAddress, "WriteAddNoLine", 24, 35, 300, false);

  LogView = Make<TGroupBox>(*Tab4, "LogView", TBounds{4, 162, 409, 91});
  CompName = MakeBox(*LogView, "CompName", 8, 16, 180, true);
  TheDate = MakeBox(*LogView, "TheDate", 8, 34, 180, true);
  TheTime = MakeBox(*LogView, "TheTime", 8, 52, 180, true);
  ActiveForm = MakeBox(*LogView, "ActiveForm", 8, 70, 180, true);
  ActiveControl = MakeBox(*LogView, "ActiveControl", 208, 16, 180, true);
  ExceptionType = MakeBox(*LogView, "ExceptionType", 208, 34, 180, true);
  ExceptionMessage = MakeBox(*LogView, "ExceptionMessage", 208, 52, 180, true);
  VersionNumber = MakeBox(*LogView, "VersionNumber", 208, 70, 180, true);

  Activate = MakeBox(*this, "Activate", 8, 294, 180, true);
  // FormShow does not load this box, unlike the other check boxes. False is its state at the first
  // showing, and a dialog shown again keeps what the user left.
  Default = MakeBox(*this, "Default", 8, 312, 180, false);
  OK = Make<forms::TButton>(*this, "OK", TBounds{194, 308, 75, 25}, TBitBtnKind::OK);
  Cancel = Make<forms::TButton>(*this, "Cancel", TBounds{274, 308, 75, 25}, TBitBtnKind::Cancel);
  Help = Make<forms::TButton>(*this, "Help", TBounds{354, 308, 75, 25}, TBitBtnKind::Help);

  // The states the click handlers would give for the boxes as built: RewriteLog checked turns off
  // the count controls and locks VersionNumber as checked, and WriteAddress unchecked turns off
  // WriteAddNoLine. Changing one of those initial checks means changing this list too.
  for (TControl* control : {static_cast<TControl*>(LogNumbers), static_cast<TControl*>(ErrorsNumber),
                            static_cast<TControl*>(UpDown), static_cast<TControl*>(WriteAddNoLine),
                            static_cast<TControl*>(VersionNumber)})
    control->SetEnabled(false);
  OpenDLL->DefaultExt = "dpr";
}

// The handlers capture this as a plain pointer, so the form must stay at its address and alive for
// as long as its controls can call them.
void TOptionsForm::ConnectHandlers() {
  // After the initial states, as a form resource's states load without running handlers.
  OnShow = [this](TControl* sender) { FormShow(sender); };
  OK->OnClick = [this](TControl* sender) { OKClick(sender); };
  Add->OnClick = [this](TControl* sender) { AddClick(sender); };
  Sub->OnClick = [this](TControl* sender) { SubClick(sender); };
  Add2->OnClick = [this](TControl* sender) { Add2Click(sender); };
  Sub2->OnClick = [this](TControl* sender) { Sub2Click(sender); };
  Exceptions->OnDrawCell = [this](TControl* sender, int col, int row, forms::TRect rect,
                                  forms::TGridDrawState state) { ExceptionsDrawCell(sender, col, row, rect, state); };
  DLLs->OnDrawCell = [this](TControl* sender, int col, int row, forms::TRect rect, forms::TGridDrawState state) {
    DLLsDrawCell(sender, col, row, rect, state);
  };
  Exceptions->OnDblClick = [this](TControl* sender) { ExceptionsDblClick(sender); };
  DLLs->OnDblClick = [this](TControl* sender) { DLLsDblClick(sender); };
  // Only these three boxes decide whether other controls are enabled. The other check boxes need
  // no handler, since their values are simply read when OK is clicked.
  SaveAll->OnClick = [this](TControl* sender) { SaveAllClick(sender); };
  RewriteLog->OnClick = [this](TControl* sender) { RewriteLogClick(sender); };
  WriteAddress->OnClick = [this](TControl* sender) { WriteAddressClick(sender); };
  // The key is passed on by reference because the filter rejects a character by overwriting it
  // with a zero character.
  ErrorsNumber->OnKeyPress = [this](TControl* sender, char& key) { ErrorsNumberKeyPress(sender, key); };
}

// Runs as the last step of the constructor, because the table below copies the control pointers
// and each must already point to a built control.
void TOptionsForm::FormCreate(TControl*) {
  const std::string unit(kRuntimeUnitName);
  // The window title and the Activate caption are both built from this name, so they follow the
  // constant together.
  const std::pair<TControl*, std::string> captions[] = {
      {this, unit + " Options"},
      {Label1, "Exceptions that don't generate errors"},
      {Activate, "Activate the \"" + unit + "\""},
      {Default, "Default"},
      {OK, "&OK"},
      {Cancel, "&Cancel"},
      {Help, "&Help"},
      {Add, "   Add..."},
      {Add2, "   Add..."},
      {Sub, "Remove"},
      {Sub2, "Remove"},
      {Tab1, "Exceptions"},
      {Tab2, "DLL"},
      {Tab3, "E-mail"},
      {Tab4, "Log File"},
      {Activate_Handle, "Activate Exceptions handler"},
      {Label2, "DLL List"},
      {EMail_Options, "E-mail Options"},
      {Label3, "Address"},
      {Label4, "Object"},
      {Label5, "Message"},
      {Send_Email, "Send E-mail"},
      {LogSave, "Save Options"},
      {LogAddress, "Address Options"},
      {LogView, "View Options"},
      {SaveAll, "Save all errors"},
      {RewriteLog, "Rewrite the \"Log file\" when the program version changes"},
      {LogNumbers, "Number of errors to save:"},
      {LogNotDuplicate, "Do not include duplicate errors"},
      {WriteAddress, "Write the Istruction Address"},
      {WriteAddNoLine, "Include the Address wihtout number line"},
      {CompName, "Computer name"},
      {TheDate, "Date"},
      {TheTime, "Time"},
      {ActiveForm, "Active Form"},
      {ActiveControl, "Active Control"},
      {ExceptionType, "Exception Type"},
      {ExceptionMessage, "Exception Message"},
      {VersionNumber, "Version Number"},
  };
  for (const auto& [control, caption] : captions) control->SetCaption(caption);
  OpenDLL->Title = "Open DLL";
  // The text before the bar is what the user sees and the part after it is the pattern. The DLL
  // list holds project files, so the pattern is for dpr and not for built libraries.
  OpenDLL->Filter = "DLL project file (*.dpr)|*.dpr";
}

}  // namespace options
