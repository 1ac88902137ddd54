/*
 * Checks the first-start greeting and the quick introduction that follows it. AskFirstUse shows an
 * OK/Cancel greeting through the prompter. After OK it runs the intro, one message per area of the
 * window, which RunQuickIntro also shows alone. Whatever the answers, the store remembers the
 * greeting, so a later start with a fresh store in the same home shows nothing. Messages are
 * counted by their titles.
 */
#include "window/core/first_use.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::window {
namespace {

using testing_support::ScriptedPrompter;
using testing_support::TempHome;

constexpr char kGreetingTitle[] = "Welcome to Kavolane";
constexpr char kIntroTitle[] = "Quick Start";

class FirstUseTest : public ::testing::Test {
 protected:
  // One start of the program: a fresh store, as a new process opens it.
  void Start(ScriptedPrompter& prompter) {
    // The store is created anew per start, so only saved records carry over to the next start.
    EzIO store(prompter, "tester");
    store.SetStreamAs({}, kStreamCreate);
    AskFirstUse(store, prompter);
  }
  static int Titled(const ScriptedPrompter& prompter, const char* title) {
    int count = 0;
    // Counts every shown message whose title matches, greeting and intro alike.
    for (const Message& message : prompter.shown) count += message.title == title ? 1 : 0;
    return count;
  }
};

TEST_F(FirstUseTest, OkRunsTheIntroCancelSkipsItAndNeitherAsksAgain) {
  struct Case {
    const char* name;
    std::deque<MsgAnswer> answers;
    int introMessages;  // -1: all of them
  };
  const Case cases[] = {
      {"OK, then OK throughout", {MsgAnswer::kOk}, -1},
      {"Cancel", {MsgAnswer::kCancel}, 0},
      {"OK, then Cancel on the second", {MsgAnswer::kOk, MsgAnswer::kOk, MsgAnswer::kCancel}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;  // a store that never greeted
    ScriptedPrompter first;
    first.answers = c.answers;
    Start(first);
    ASSERT_FALSE(first.shown.empty());
    EXPECT_EQ(first.shown.front().title, kGreetingTitle);
    EXPECT_EQ(first.shown.front().buttons, MsgButtons::kOkCancel);
    const int intro = Titled(first, kIntroTitle);
    if (c.introMessages < 0) {
      EXPECT_GE(intro, 4);  // the areas of the window, one message each
    } else {
      EXPECT_EQ(intro, c.introMessages);
    }
    // This prompter has no scripted answers; an empty shown list proves the greeting was not asked
    // again.
    ScriptedPrompter second;
    Start(second);
    EXPECT_TRUE(second.shown.empty());
  }
}

TEST_F(FirstUseTest, IntroNamesTheAreasOfTheWindow) {
  ScriptedPrompter prompter;
  RunQuickIntro(prompter);
  std::string all;
  for (const Message& message : prompter.shown) {
    EXPECT_EQ(message.title, kIntroTitle);
    all += message.text;
  }
  // Each area name must appear somewhere in the joined texts, case as written.
  for (const char* area : {"toolbar", "Address", "item list", "Folders", "Search", "Accessories"}) {
    EXPECT_NE(all.find(area), std::string::npos) << area;
  }
}

}  // namespace
}  // namespace kavo::window
