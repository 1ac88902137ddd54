/*
 * Shows the first-start greeting and the quick intro through the Prompter, keyed on one settings
 * record. AskFirstUse returns at once when that record has any value; otherwise it asks, records
 * "Done", saves and only then runs the intro on OK. RunQuickIntro shows the intro texts in array
 * order and can also be called on its own.
 */
#include "window/core/first_use.h"

#include <string>
#include <string_view>

namespace kavo::window {
namespace {

constexpr std::string_view kFirstUseKey = "FirstUse06";
constexpr char kIntroTitle[] = "Quick Start";

// The window's areas: what each one is for, and what it does beyond the obvious.
constexpr std::string_view kIntroTexts[] = {
    "The toolbar: Back, Forward and Up move between places; Folders opens and closes the left "
    "panel, Display the preview on the right, and Views switches between Thumbnails, Icons, "
    "List and Details.",
    "The Address bar: type a folder's path and press Enter to open it. A place's name as the "
    "drop-down list shows it (My Computer, Archives) opens that place too.",
    "The item list shows what the place holds: folders first, then files. Double-click a "
    "folder to open it. Text typed in the search field puts the matching files on top.",
    "The Folders panel holds your drives and the 'Archives' collection: disk images of drives "
    "you scanned, which you can browse and search even when the drive is not connected. Files "
    "inside an image are a record of the drive, not copies: their contents stay on the drive.",
    "The Search panel finds files by name, size, date or content, on your drives and in the "
    "disk images. '*' stands for any characters, '?' for one, and ';' joins several names.",
    "The Accessories panel keeps My Backups (files copied whenever they change), My Picks "
    "(links to files and folders for later) and My Memos.",
};

}  // namespace

void RunQuickIntro(Prompter& prompter) {
  // Each text is one OK/Cancel message box under the same title.
  for (std::string_view text : kIntroTexts) {
    const MsgAnswer answer =
        prompter.Show({std::string(text), kIntroTitle, MsgIcon::kInformation,
                       MsgButtons::kOkCancel});
    // Any answer other than OK ends the intro, so the remaining texts are not shown.
    if (answer != MsgAnswer::kOk) return;
  }
}

void AskFirstUse(EzIO& settings, Prompter& prompter) {
  // Any non-empty value under the key counts as greeted already.
  if (!settings.GetValue(kFirstUseKey, "").empty()) return;
  const MsgAnswer answer = prompter.Show(
      {"If this is the first time you are using this program then click 'Ok' for a "
       "quick intro before proceeding.",
       "Welcome to Kavolane", MsgIcon::kNone, MsgButtons::kOkCancel});
  // Written first: the intro may be closed with the window.
  settings.Record(kFirstUseKey, "Done");
  // Saving right after recording means the mark is stored before any intro message appears.
  settings.SaveRecords();
  // The answer was taken before the record was written, so OK and Cancel both mark the greeting as
  // done; only OK goes on to the intro.
  if (answer == MsgAnswer::kOk) RunQuickIntro(prompter);
}

}  // namespace kavo::window
