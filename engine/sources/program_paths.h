#pragma once
// Where the program keeps its files: the data folder and its "temp",
// "report" and "edgedata" subfolders, chosen from "bvcommon.ini" beside the
// program.

#include <string>

// The program file (Engine().ProgramFile, else the running program).
std::string EngineProgramFile();
// Its folder, without a trailing "/".
std::string EngineProgramFolder();
// The help page shipped beside the program, its pictures beside it.
std::string HelpPageFile();

// Empties the exclusion list, clears the abort flag, chooses the data folder,
// sets and creates the folders and gives the running-check variables, the
// command-line values, the edit tip and the search text their start values.
void InitProgramPaths();
// True when files can be made in the data folder: it exists and neither its
// permissions nor a read-only file system refuse writing.
bool IsDataFolderWritable();
// Empties the exclusion list and clears the abort flag.
void FreeProgramGlobals();
