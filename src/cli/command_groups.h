// The registration function of every command group; each lives in the group's own file.
#pragma once

#include "cli/command_table.h"

namespace kavo::cli {

void RegisterRecordCommands(CommandTable& table);  // record_command.cpp
void RegisterDrivesCommands(CommandTable& table);  // drives_command.cpp
void RegisterImageCommands(CommandTable& table);   // image_command.cpp
void RegisterLsCommands(CommandTable& table);      // ls_command.cpp
void RegisterLikCommands(CommandTable& table);     // lik_command.cpp
void RegisterFindCommands(CommandTable& table);    // find_command.cpp
void RegisterSplitCommands(CommandTable& table);   // split_command.cpp: "split"
void RegisterRecoverCommands(CommandTable& table);  // recover_command.cpp: "recover"
// crypt_command.cpp: "encrypt", "decrypt", "lock", "unlock"
void RegisterCryptCommands(CommandTable& table);
void RegisterMemoCommands(CommandTable& table);  // memo_command.cpp: "memo"
void RegisterPickCommands(CommandTable& table);  // pick_command.cpp: "pick"
void RegisterBackupCommands(CommandTable& table);  // backup_command.cpp: "backup"

}  // namespace kavo::cli
