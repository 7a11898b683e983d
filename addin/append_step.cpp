/*
 * Copies the entries of options::RealDLLString into a vector, hands them to
 * linetable::AppendLineTable and turns a reported problem into a warning box. The report is looked
 * at only after that call returns, so an exception from it skips the box.
 */
#include "addin/append_step.h"

#include <vector>

#include "linetable/line_table.h"
#include "options/qh_option.h"
#include "platform/message_box/message_box.h"

namespace addin {

void AppendLineTable(const std::string& exePath, linetable::HostVersion hostVersion) {
  std::vector<std::string> dllProjects;
  dllProjects.reserve(static_cast<std::size_t>(options::RealDLLString->Count()));
  for (int i = 0; i < options::RealDLLString->Count(); ++i) {
    dllProjects.push_back(options::RealDLLString->Get(i));
  }
  // The namespace must stay in the call, since the enclosing function has the same name.
  const linetable::AppendReport report = linetable::AppendLineTable(exePath, dllProjects,
                                                                     hostVersion);
  // The IDE's way of telling a map problem: one box with the warning's text, nothing more.
  if (report.problem) {
    platform::CurrentMessageBoxes().Show(linetable::MapWarningText(report.problem->warning),
                                         "Warning.", platform::MessageIcon::Warning,
                                         platform::MessageButtons::Ok);
  }
}

}  // namespace addin
