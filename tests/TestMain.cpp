// The main of every test program. CTest counts a test as skipped only when this prints its
// skip line: when every test that ran passed or was skipped, and each skip said why. A program
// whose set-up failed is a failure, whatever Google Test printed for the tests it then left out.
// With PDV_NO_SKIP=1 (set by CI, where every package is installed and the tests run as root) a
// skip is a failure too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kSkipLine = "PDV_TEST_SKIPPED";

class SkipWatch : public testing::EmptyTestEventListener {
  public:
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.skipped()) return;
        const std::string why = result.message() ? result.message() : "";
        // Google Test puts "Skipped" before the message the test gave.
        const bool said =
            why.find_first_not_of(" \n", why.rfind("Skipped") == 0 ? 7 : 0) != std::string::npos;
        if (!said) unexplained_ = true;
        reasons_.push_back(said ? why : "a skip that does not say why");
    }

    void OnTestProgramEnd(const testing::UnitTest& unit) override {
        // A failed run stays a failure: the tests its failed set-up left out are no skips.
        if (reasons_.empty() || !unit.Passed()) return;
        if (std::getenv("PDV_NO_SKIP") && std::string(std::getenv("PDV_NO_SKIP")) == "1") {
            std::printf("FAILED: a test was skipped where nothing may be missing (PDV_NO_SKIP)\n");
            failed_ = true;
        } else if (unexplained_) {
            std::printf("FAILED: a test was skipped without saying why\n");
            failed_ = true;
        } else {
            for (const std::string& why : reasons_) std::printf("%s: %s\n", kSkipLine, why.c_str());
        }
        std::fflush(stdout);
    }

    bool Failed() const { return failed_; }

  private:
    std::vector<std::string> reasons_;
    bool unexplained_ = false;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    auto* watch = new SkipWatch;  // owned by the listener list
    testing::UnitTest::GetInstance()->listeners().Append(watch);
    const int result = RUN_ALL_TESTS();
    return result != 0 || watch->Failed() ? 1 : 0;
}
