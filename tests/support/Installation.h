#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "app/IniFile.h"
#include "support/TempDir.h"

namespace pdv::test {

// A small installation of two models in a folder of its own, with the user's folders (settings,
// runtime) beside it, so a test runs start-up as a fresh user would. Files can be changed or
// removed before use.
class Installation {
  public:
    Installation() {
        files["PDV.ini"] =
            "[Main]\nMutexName=PdvTestLock\nCompany=TestCo\nRetryTime=20\nAutoCloseTime=5\n"
            "Language=English.ini\n"
            "[SUPPORT MODEL]\nModel Num=2\nModel1=ModelA.ini\nModel2=ModelB.ini\n";
        files["English.ini"] =
            "[Main]\nVersion=1.0\n"
            "[Message]\nIDS_APP_TITLE=Prindova Test\nIDS_DOUBLE=Already running.\n"
            "IDS_NOT_SUPPORT=This file type is not supported:\n"
            "IDS_FILE_NAME_LONG=The file name is too long:\nIDS_FILE_OVER=Ten files at most.\n"
            "IDS_PAPER_A4=A4\nIDS_PAPER_LETTER=Letter\nIDS_AUTO_SEL=Auto Select\n"
            "IDS_DEFAULT=Printer Default\nIDS_SELECT_ERROR=No printer is marked for output.\n"
            "IDS_DUMMY=Placeholder\nIDS_PDF=PDF Document\nIDS_TIFF=TIFF Image\nIDS_JPEG=JPEG "
            "Image\n"
            "IDS_LETTER=Letter\nIDS_A3=A3\nIDS_PLAIN=Plain\nIDS_TRAY1=Tray 1\n"
            "[DeptCode]\nLimitText=8\n";
        files["ModelA.ini"] =
            "[Main]\nMachine=Model A\nVersion=1.2\n"
            "[Model A]\nFile Size=4\nSupport file=3\n"
            "1File Name=IDS_DUMMY\n1File ExtNum=1\n1File Ext1=dmy\n"
            "2File Name=IDS_PDF\n2File ExtNum=1\n2File Ext1=pdf\n2Lang=PDF\n2FillterNum=1\n"
            "2FillterLen1=4\n2Fillter1=626017350\n2OptionNum=1\n2Option1=HDD\n2FileType=PDF\n"
            "2ErrorPrint=on\n"
            "3File Name=IDS_TIFF\n3File ExtNum=2\n3File Ext1=tif\n3File Ext2=tiff\n3Lang=TIFF\n"
            "3FileType=TIF\n"
            "PaperNum=2\n1PaperName=IDS_PAPER_A4\n1PaperCmd=A4\n2PaperName=IDS_LETTER\n"
            "2PaperCmd=LETTER\nTrayNum=1\n1TrayName=IDS_TRAY1\n1TrayCmd=TRAY1\n"
            "PortNum=1\n1PortName=usb\n";
        files["ModelB.ini"] =
            "[Main]\nMachine=Model B\nVersion=2.0\nDepartment Code=TRUE\n"
            "[Model B]\nSupport file=3\n"
            "1File Name=IDS_DUMMY\n1File ExtNum=1\n1File Ext1=dmy\n"
            "2File Name=IDS_PDF\n2File ExtNum=2\n2File Ext1=pdf\n2File Ext2=pdfa\n2Lang=PDF\n"
            "2FileType=PDF\n"
            "3File Name=IDS_JPEG\n3File ExtNum=1\n3File Ext1=jpg\n3FillterNum=1\n"
            "3FillterLen1=2\n3Fillter1=65496\n3FileType=JPG\n";
    }

    // One broken piece of an installation: a file's content, or its absence (content nullptr).
    struct Damage {
        const char* title;
        const char* file;
        const char* content;
    };
    void Apply(const Damage& damage) {
        if (damage.content)
            files[damage.file] = damage.content;
        else
            files.erase(damage.file);
    }

    // Writes the files and points the program and the user's folders at this installation.
    // The variables are given back as they were when the installation goes, so that no later
    // test of the same process finds them pointing into a removed folder.
    std::string Install() {
        for (const auto& [name, content] : files) folder.Write("install/" + name, content);
        SetVariable("XDG_CONFIG_HOME", folder / "config");
        SetVariable("XDG_DATA_HOME", folder / "data");
        SetVariable("XDG_RUNTIME_DIR", folder.path());
        SetVariable("PDV_KEYRING", "off");
        SetInstallFolder(folder / "install");
        return folder / "install";
    }
    ~Installation() {
        SetInstallFolder({});
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // The profile file a company's settings go to under this installation's user folders.
    std::string ProfileFile(const std::string& company = "TestCo") const {
        return folder / ("config/" + company + "/PDV.conf");
    }
    void WriteProfile(const std::string& text, const std::string& company = "TestCo") const {
        folder.Write("config/" + company + "/PDV.conf", text);
    }

    std::map<std::string, std::string> files;
    TempDir folder;

  private:
    void SetVariable(const std::string& name, const std::string& value) {
        if (!saved_.count(name)) {
            const char* before = std::getenv(name.c_str());
            saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace pdv::test
