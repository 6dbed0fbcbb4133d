#pragma once
// A private world for one engine test: home and config folders and a
// program folder in a temporary folder, and the engine state at its start
// values with the program file pointed there.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/engine_state.h"
#include "support/test_support.h"

namespace bvtest {

class EngineTestEnv {
public:
    EngineTestEnv() {
        QDir().mkpath(QString::fromStdString(Home()));
        QDir().mkpath(QString::fromStdString(ProgramFolder()));
        ::setenv("HOME", Home().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
        ResetEngineState();
        Engine().ProgramFile = ProgramFile();
    }
    ~EngineTestEnv() { ResetEngineState(); }
    EngineTestEnv(const EngineTestEnv&) = delete;
    EngineTestEnv& operator=(const EngineTestEnv&) = delete;

    std::string Home() const { return dir_.File("home"); }
    // Not created: the program makes it when it needs it.
    std::string Config() const { return dir_.File("config"); }
    std::string ProgramFolder() const { return dir_.File("program"); }
    std::string ProgramFile() const { return ProgramFolder() + "/brokvine"; }
    std::string AppDataFolder() const { return Config() + "/tollav/QV-Brokvine"; }
    const TempDir& Dir() const { return dir_; }

    // The data folders under the test's folder (made, with "temp" and
    // "edgedata"), and the helper program copied beside the program as
    // "bvedge", as an installation has it.
    void UseHelperProgram(const std::string& helperProgram) const {
        const std::string data = dir_.File("data");
        Engine().DataDir = data;
        Engine().TempDir = data + "/temp";
        Engine().EdgeDataDir = data + "/edgedata";
        QDir().mkpath(QString::fromStdString(Engine().TempDir));
        QDir().mkpath(QString::fromStdString(Engine().EdgeDataDir));
        QFile::copy(QString::fromStdString(helperProgram), QString::fromStdString(ProgramFolder() + "/bvedge"));
    }

    // bvcommon.ini beside the program.
    void WriteCommonIni(const std::string& body) const {
        WriteFileBytes(ProgramFolder() + "/bvcommon.ini", body);
    }

private:
    TempDir dir_;
};

// A file at the root of the file system that no test may create: whether it
// appeared while this lived; removed again at the end when a test made it.
class RootFileWatch {
public:
    explicit RootFileWatch(const std::string& name) : path_("/" + name), existed_(Exists()) {}
    ~RootFileWatch() {
        if (Appeared()) std::remove(path_.c_str());
    }
    RootFileWatch(const RootFileWatch&) = delete;
    RootFileWatch& operator=(const RootFileWatch&) = delete;

    // It was there before the test: whether the test wrote it cannot be seen.
    bool ExistedBefore() const { return existed_; }
    bool Appeared() const { return !existed_ && Exists(); }

private:
    bool Exists() const { return QFileInfo::exists(QString::fromStdString(path_)); }

    std::string path_;
    bool existed_;
};

}  // namespace bvtest
