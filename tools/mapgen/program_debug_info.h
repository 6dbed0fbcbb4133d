#pragma once
// Reads what the address map is made from: the function symbols of a linked
// program and the rows of its DWARF line tables.

#include <string>
#include <vector>

#include "map_builder.h"

// False when the program file cannot be opened. A program without symbols or
// line tables gives empty lists. File names of the rows are absolute; the
// units were compiled in buildRoot.
bool ReadProgramDebugInfo(const std::string& program, const std::string& buildRoot, std::vector<TLineRow>& rows,
                          std::vector<TFunctionSymbol>& symbols);
// "_ZN2ns3FooEv" -> "ns::Foo()"; a name that is not mangled stays as it is.
std::string Demangle(const char* name);
