// Where the places file goes, from XDG_STATE_HOME and HOME, and whether it is
// written at all, from --no-remember and READER_NO_REMEMBER.

#include "places/state_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testkit/case_name.h"

namespace places {
namespace {

// One pair of variable values with the folder and the base they must give. `folder` and `base` are
// both empty, and `variable` null, when neither value is absolute.
struct FolderCase {
  const char* what;
  const char* xdg_state_home;  // nullptr: unset
  const char* home;            // nullptr: unset
  std::optional<std::string> folder;
  std::optional<std::string> base;  // the folder the store makes folders below
  const char* variable = nullptr;   // the variable that named the base
};

// Prints the case's name when a test fails; GoogleTest finds it through FolderCase's namespace.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.what; }

class PlacesFolderTest : public ::testing::TestWithParam<FolderCase> {};

// Runs both functions on the same values, so a case fails if they ever choose different variables.
TEST_P(PlacesFolderTest, FollowsTheBaseDirectoryRules) {
  const auto folder = places_folder(GetParam().xdg_state_home, GetParam().home);
  // Compared as strings, so the exact spelling of the path counts, slashes included.
  EXPECT_EQ(folder ? std::optional<std::string>(folder->string()) : std::nullopt, GetParam().folder);
  const auto base = places_base(GetParam().xdg_state_home, GetParam().home);
  EXPECT_EQ(base ? std::optional<std::string>(base->folder.string()) : std::nullopt, GetParam().base);
  // EXPECT_STREQ compares the characters, not the pointers, and takes two null pointers as equal,
  // which the cases without a base rely on.
  EXPECT_STREQ(base ? base->variable : nullptr, GetParam().variable);
}

// With a trailing slash the folder still comes out as "/var/state/reader", since joining paths
// adds no second slash, while the base keeps the slash as the user wrote it. "./state" is there
// because a leading dot is still relative. The cases with an unusable XDG_STATE_HOME and a good
// HOME show the fall back to HOME; those without a good HOME must give nothing.
INSTANTIATE_TEST_SUITE_P(
    Environment, PlacesFolderTest,
    ::testing::Values(FolderCase{"XDG_STATE_HOME set", "/var/state", "/home/ann", "/var/state/reader", "/var/state", "XDG_STATE_HOME"},
                      FolderCase{"XDG_STATE_HOME with a trailing slash", "/var/state/", "/home/ann", "/var/state/reader", "/var/state/", "XDG_STATE_HOME"},
                      FolderCase{"XDG_STATE_HOME set without HOME", "/var/state", nullptr, "/var/state/reader", "/var/state", "XDG_STATE_HOME"},
                      FolderCase{"XDG_STATE_HOME empty", "", "/home/ann", "/home/ann/.local/state/reader", "/home/ann", "HOME"},
                      FolderCase{"XDG_STATE_HOME relative", "state", "/home/ann", "/home/ann/.local/state/reader", "/home/ann", "HOME"},
                      FolderCase{"XDG_STATE_HOME dot relative", "./state", "/home/ann", "/home/ann/.local/state/reader", "/home/ann", "HOME"},
                      FolderCase{"HOME only", nullptr, "/home/ann", "/home/ann/.local/state/reader", "/home/ann", "HOME"},
                      FolderCase{"HOME relative", nullptr, "home/ann", std::nullopt, std::nullopt, nullptr},
                      FolderCase{"HOME empty", "", "", std::nullopt, std::nullopt, nullptr},
                      FolderCase{"XDG_STATE_HOME relative and no HOME", "state", nullptr, std::nullopt, std::nullopt, nullptr},
                      FolderCase{"neither", nullptr, nullptr, std::nullopt, std::nullopt, nullptr}),
    [](const auto& test_case) { return testkit::case_name(test_case.param.what); });

// One setting of the option and the variable, and whether places are then remembered.
struct SwitchCase {
  const char* what;
  bool option;           // --no-remember given
  const char* variable;  // READER_NO_REMEMBER, nullptr: unset
  bool remembered;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.what; }

class RememberingWantedTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(RememberingWantedTest, IsOffWithTheOptionOrTheVariable) {
  EXPECT_EQ(remembering_wanted(GetParam().option, GetParam().variable), GetParam().remembered);
}

// "yes" shows that the variable need not be a number to switch remembering off. The last case has
// the option and the variable disagree: "0" does not bring back what the option turned off.
INSTANTIATE_TEST_SUITE_P(
    Switches, RememberingWantedTest,
    ::testing::Values(SwitchCase{"neither", false, nullptr, true},
                      SwitchCase{"variable empty", false, "", true},
                      SwitchCase{"variable 0", false, "0", true},
                      SwitchCase{"variable 1", false, "1", false},
                      SwitchCase{"variable yes", false, "yes", false},
                      SwitchCase{"option", true, nullptr, false},
                      SwitchCase{"option with variable 0", true, "0", false}),
    [](const auto& test_case) { return testkit::case_name(test_case.param.what); });

}  // namespace
}  // namespace places
