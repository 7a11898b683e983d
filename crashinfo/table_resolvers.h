// The resolvers `symbolize` answers a log with, one for each module of a mapped executable's
// line table, each made when an address first lies in its module: the module asked for (or the
// executable's) is found first, as every run needs it; another one only when a
// MODULE+0xOFFSET or an absolute address lies in it.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "crashinfo/address_resolver.h"
#include "crashinfo/symbolize.h"
#include "linetable/table_pass.h"

namespace crashinfo {

class TableResolvers final : public ModuleResolvers {
 public:
  // `first` is the module found first (its moduleIndex set); `exe` names the file in errors and
  // must outlive this, as must `fileBytes`.
  TableResolvers(std::span<const unsigned char> fileBytes, const std::string& exe, linetable::ModuleRecords first);

  AddressResolver& Of(std::size_t module) override;
  std::size_t Waiting() const override;

 private:
  struct Entry {
    std::size_t module;
    std::unique_ptr<linetable::ModuleRecords> records;  // where the resolver reads; kept in place
    std::unique_ptr<TableResolver> resolver;
  };

  AddressResolver& Add(std::size_t module, linetable::ModuleRecords records);

  std::span<const unsigned char> fileBytes_;
  const std::string& exe_;
  std::vector<Entry> entries_;
};

}  // namespace crashinfo
