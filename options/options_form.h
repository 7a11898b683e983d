// TOptionsForm of unit QhOption: the modal dialog in which the user edits the whole logging
// option set on four pages. It edits the working copies of the three lists (TypeString,
// MessageString, DLLString) and its own controls; OK commits everything into the option set,
// marks the host's project modified and, with "Default" checked, saves the set into the
// host's default project options file. Cancel, Esc and closing the window commit nothing.
// The package creates and shows no instance itself: callers do (create, ShowModal, delete).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "forms/controls.h"
#include "options/option_file.h"
#include "options/package_api.h"
#include "options/qh_option.h"

namespace options {

// How the dialog writes the committed option set into the default file: SaveCommittedOptions,
// or a test's recorder. `before` is the file's option set as read from the file when the dialog
// was shown, not what the dialog showed (null when it could not be read then).
using SaveOptionsFunction = void (*)(const std::string& FileName, const OptionSet* before);

class QH_PACKAGE_API TOptionsForm : public forms::TForm {
 public:
  // Builds the controls from the dialog's layout with their initial states and runs FormCreate.
  // `AOwner` is accepted for callers' symmetry and owns nothing. OK's default save goes
  // through `saveOptions` (null: SaveCommittedOptions, chosen inside the package, which
  // exports the dialog but not that function).
  explicit TOptionsForm(forms::TControl* AOwner = nullptr, SaveOptionsFunction saveOptions = nullptr);
  ~TOptionsForm() override;

  forms::TButton* OK;
  forms::TButton* Cancel;
  forms::TCheckBox* Default;
  forms::TCheckBox* Activate;
  forms::TPageControl* Big;
  forms::TTabSheet* Tab1;
  forms::TTabSheet* Tab2;
  forms::TLabel* Label1;
  forms::TDrawGrid* Exceptions;
  forms::TSpeedButton* Add;
  forms::TSpeedButton* Sub;
  forms::TTabSheet* Tab3;
  forms::TLabel* Label2;
  forms::TSpeedButton* Add2;
  forms::TSpeedButton* Sub2;
  forms::TGroupBox* EMail_Options;
  forms::TEdit* Address;
  forms::TLabel* Label3;
  forms::TEdit* Obj;
  forms::TLabel* Label4;
  forms::TMemo* Msg;
  forms::TLabel* Label5;
  forms::TCheckBox* Send_Email;
  forms::TTabSheet* Tab4;
  forms::TGroupBox* LogView;
  forms::TCheckBox* Activate_Handle;
  forms::TButton* Help;
  forms::TCheckBox* CompName;
  forms::TCheckBox* TheDate;
  forms::TCheckBox* TheTime;
  forms::TCheckBox* ActiveForm;
  forms::TCheckBox* ActiveControl;
  forms::TCheckBox* ExceptionType;
  forms::TCheckBox* ExceptionMessage;
  forms::TCheckBox* VersionNumber;
  forms::TDrawGrid* DLLs;
  forms::TOpenDialog* OpenDLL;
  forms::TGroupBox* LogSave;
  forms::TCheckBox* SaveAll;
  forms::TCheckBox* RewriteLog;
  forms::TLabel* LogNumbers;
  forms::TEdit* ErrorsNumber;
  forms::TUpDown* UpDown;
  forms::TCheckBox* LogNotDuplicate;
  forms::TGroupBox* LogAddress;
  forms::TCheckBox* WriteAddress;
  forms::TCheckBox* WriteAddNoLine;

  // Adds an ignore pair through the entry dialog.
  void AddClick(forms::TControl* Sender);
  // Removes the selected ignore pair after "Are you sure ?".
  void SubClick(forms::TControl* Sender);
  // Draws the header or a type or message of the ignore list, one line, control bytes filtered.
  void ExceptionsDrawCell(forms::TControl* Sender, int ACol, int ARow, forms::TRect Rect,
                          forms::TGridDrawState State);
  // Edits the selected ignore pair through the entry dialog.
  void ExceptionsDblClick(forms::TControl* Sender);
  // Loads the working copies and the controls from the option set, on every showing.
  void FormShow(forms::TControl* Sender);
  // Commits everything, marks the project modified, and saves the default file if asked.
  void OKClick(forms::TControl* Sender);
  // Sets the captions and the file dialog's title and filter.
  void FormCreate(forms::TControl* Sender);
  // Draws the header or a DLL entry.
  void DLLsDrawCell(forms::TControl* Sender, int ACol, int ARow, forms::TRect Rect,
                    forms::TGridDrawState State);
  // Enable rules of the log-file page.
  void RewriteLogClick(forms::TControl* Sender);
  void WriteAddressClick(forms::TControl* Sender);
  // Replaces the selected DLL entry with a file the user chooses.
  void DLLsDblClick(forms::TControl* Sender);
  // Adds a DLL project the user chooses.
  void Add2Click(forms::TControl* Sender);
  // Removes the selected DLL entry after "Are you sure ?".
  void Sub2Click(forms::TControl* Sender);
  // Lets only digits and backspace into the count field.
  void ErrorsNumberKeyPress(forms::TControl* Sender, char& Key);
  void SaveAllClick(forms::TControl* Sender);

  // Lets the user choose a DLL project file: Index -1 adds it to DLLString (unless it is
  // already there or is the project itself), any other Index replaces that entry.
  void DLLItem(std::int32_t Index);

  // The option set as the dialog showed it on its last showing: what OK would have committed
  // had the person changed nothing. A save of what the person changed compares against it.
  const OptionSet& Shown() const { return shown_; }

 private:
  // Sets the committed option set from the controls and the working lists.
  void CommitControls();
  void BuildLayout();
  void ConnectHandlers();
  // The count controls (label, edit, up-down) enabled or disabled together.
  void EnableCountControls(bool enabled);

  SaveOptionsFunction saveOptions_;
  forms::TOpenDialog openDll_;
  OptionSet shown_;
  // The default file's option set as FormShow read it from the file (not what the dialog
  // showed: that is shown_); empty without a host or when the file could not be read. The
  // default save writes the fields the person changed and those where the committed set at OK
  // differs from it (SaveBaseForOtherFile).
  std::optional<OptionSet> defaultsRead_;
};

}  // namespace options
