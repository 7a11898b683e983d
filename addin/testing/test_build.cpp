#include "addin/testing/test_build.h"

#include "addin/append_step.h"
#include "addin/package_build.h"
#include "options/qh_option.h"

namespace qhoption {
// Without extern a namespace-scope const has internal linkage and other files could not link to
// it.
extern const std::string_view kBuildVersionText = "5.0";
}

namespace qhaddin {

extern const linetable::HostVersion kBuildHostVersion = linetable::HostVersion::V5;

void AppendLineTable(const std::string& exePath) { testing::AppendLineTableCalls().push_back(exePath); }

std::vector<std::string>& testing::AppendLineTableCalls() {
  static std::vector<std::string> calls;
  return calls;
}

}  // namespace qhaddin
