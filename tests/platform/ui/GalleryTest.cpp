/*
 * Tests the gallery dialog and its script runner. OpenGallery starts the dialog on a ModalThread;
 * the dialog's callback hands back the window through a promise, and the test waits on that before
 * going on. The tests check the layout read from gallery.ini and the state the sample script
 * leaves. They also check how single script lines parse or report errors, and that "menu" lines
 * arrive as WM_SYSCOMMAND messages.
 */
#include <fstream>
#include <future>
#include <sstream>

#include "GalleryDialog.h"
#include "GalleryScript.h"
#include "UiFixtures.h"

namespace pdv::test {
namespace {

namespace g = pdv::gallery;

// Built from PDV_SOURCE_DIR, so the test reads the gallery.ini in the source tree.
const std::string kIni = std::string(PDV_SOURCE_DIR) + "/tools/dialog-gallery/gallery.ini";

class Gallery : public HeadlessTest {
  protected:
    // The promise is shared because both the lambda given to ModalThread and the dialog's callback
    // keep it. The wait allows five seconds for the window to appear.
    Hwnd OpenGallery() {
        auto opened = std::make_shared<std::promise<Hwnd>>();
        auto future = opened->get_future();
        modal_ = std::make_unique<ModalThread>([opened] {
            return std::make_unique<g::GalleryDialog>(kIni, false,
                                                      [opened](Hwnd h) { opened->set_value(h); });
        });
        EXPECT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        return future.get();
    }
};

TEST_F(Gallery, LaidOutFromItsLanguageSection) {
    const Hwnd hwnd = OpenGallery();
    const auto layout = Read(hwnd, [](const Dialog& d) {
        // A single tuple, so one mismatch prints every value. Places are compared after
        // MapDialogRect turns dialog units into pixels.
        return std::make_tuple(
            d.Title(), d.Font().faceName.view() == "DejaVu Sans",
            d.GetControl(g::kPrinters)->Place() == d.MapDialogRect({4, 108, 312, 80}),
            d.GetControl(g::kCollate)->Text(), d.Get<ListView>(g::kPrinters)->ColumnAt(0)->text,
            d.ClientRect() == d.MapDialogRect({0, 0, 320, 220}));
    });
    EXPECT_EQ(layout, std::make_tuple(std::string("Gallery, every control"), true, true,
                                      std::string("&Collate"), std::string("Model, Name"), true));
}

TEST_F(Gallery, TheSampleScriptLeavesItsState) {
    const Hwnd hwnd = OpenGallery();
    std::ifstream script(std::string(PDV_SOURCE_DIR) + "/tools/dialog-gallery/sample.script");
    ASSERT_TRUE(script);
    std::ostringstream errors;
    // errors gathers the script's messages and is printed only if the run fails.
    ASSERT_TRUE(g::RunScript(*driver_, hwnd, script, errors)) << errors.str();
    const auto state = Read(hwnd, [](const Dialog& d) {
        std::array<std::uint8_t, 4> address{};
        d.Get<AddressField>(g::kAddress)->ReadAddress(address);
        const auto* list = d.Get<ListView>(g::kPrinters);
        return std::make_tuple(d.GetControl(g::kStatus)->Text(),
                               d.Get<ProgressBar>(g::kProgress)->Position(),
                               d.Get<Picture>(g::kCopiesPicture)->Image(), d.IsChecked(g::kTandem),
                               d.Get<DropDownList>(g::kPaper)->CurSel(), address,
                               list->ItemText(0, 0), list->SelectedRows());
    });
    EXPECT_EQ(state, std::make_tuple(std::string("2 checked, copies 73"), 20, 136, true, 2,
                                     std::array<std::uint8_t, 4>{192, 168, 1, 5},
                                     std::string("Model C"), std::vector<int>{2, 3}));
    // The script types a secret somewhere, and the dump must not show it.
    EXPECT_EQ(driver_->Dump(hwnd).find("secret"), std::string::npos);
}

TEST(GalleryScript, LinesParseOrNameTheirFault) {
    struct Case {
        const char* line;
        bool input;
        bool error;
    };
    // input means a parsed value comes back; error means an error message was set. Comments and
    // blank lines give neither. A line with a missing argument, an unknown key name, a bad flag or
    // a non-numeric row gives only an error.
    for (const Case& c :
         {Case{"# comment", false, false}, Case{"", false, false}, Case{"click 1010", true, false},
          Case{"type 1003 two words", true, false}, Case{"key 1003 enter", true, false},
          Case{"check 1012 1 on", true, false}, Case{"select 1012 1,3", true, false},
          Case{"spin 1005 -1", true, false}, Case{"drop /a.pdf /b.pdf", true, false},
          Case{"click", false, true}, Case{"key 1003 hyper", false, true},
          Case{"check 1012 1 maybe", false, true}, Case{"select 1012 1,x", false, true},
          Case{"menu 4005", true, false}, Case{"menu", false, true},
          Case{"menu models", false, true}, Case{"wave 1", false, true}}) {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_EQ(ParseScriptLine(c.line, error).has_value(), c.input);
        EXPECT_EQ(!error.empty(), c.error) << error;
    }
    std::string error;
    const auto typed = ParseScriptLine("type 1003 two words", error);
    ASSERT_TRUE(typed);
    // Everything after the id is kept as the text, spaces included.
    EXPECT_EQ(typed->text, "two words");
    const auto rows = ParseScriptLine("select 1012 3,1", error);
    ASSERT_TRUE(rows);
    // Rows keep the order written, 3 then 1, unsorted.
    EXPECT_EQ(rows->items, (std::vector<int>{3, 1}));
}

TEST_F(Gallery, AScriptGivesSystemMenuCommands) {
    // Uses a plain probe dialog rather than the gallery, and records each WM_SYSCOMMAND with its
    // wparam.
    const Hwnd hwnd = Open([](Probe& probe) {
        probe.onMessage = [](Probe& p, Message& m) {
            if (m.msg == WM_SYSCOMMAND)
                p.events.push_back("syscommand " + std::to_string(m.wparam));
        };
    });
    std::istringstream script("menu 16\nmenu 4005\n");
    std::ostringstream errors;
    ASSERT_TRUE(g::RunScript(*driver_, hwnd, script, errors)) << errors.str();
    std::vector<std::string> commands;
    for (const auto& event : Events(hwnd))
        if (event.rfind("syscommand ", 0) == 0) commands.push_back(event);
    EXPECT_EQ(commands, (std::vector<std::string>{"syscommand 16", "syscommand 4005"}));
}

}  // namespace
}  // namespace pdv::test
