// A program that links the diagnostics and nothing else of ours: the test of
// the libraries they bring along looks at what it loads.

#include "diagnostics/report_codecs.h"

int main() { return Base64Encode("probe") == "cHJvYmU=" ? 0 : 1; }
