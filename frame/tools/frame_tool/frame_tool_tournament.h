// frame_tool tournament SUBCOMMAND ...: argv[0] is the subcommand.
#pragma once

int RunTournament(int argc, char** argv);
