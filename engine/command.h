// The command loop: the engine's side of the xboard-style command language.
//
// The worker thread runs Play for the life of the process. It reads the
// host's lines through ReadKey, keeps the engine's game (Xgam), answers with
// OutX and decides when the engine thinks on its own: to move, to ponder on
// the expected reply or to analyse. While a search runs, the search asks
// PollWhileBusy (search.h) every 1,024 nodes for the host's word; the poll
// handles what may steer a search and leaves every other line for the loop.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// The command reader.

constexpr int kCmdBuffSize = 256;
constexpr int kCmdArgs = 40;  // tokens of one line; the vector holds one more, empty

// Received characters, possibly several lines, each ending in a line feed.
extern char CmdBuff[kCmdBuffSize];
// The copy of the first line that CmdGet splits into tokens.
extern char CmdCopy[kCmdBuffSize];
// Set while the first line of CmdBuff has been split and not yet removed.
extern int CmdGotten;

// One read pass over the link: 1 when CmdBuff holds a complete line.
int CmdSlice();
// Splits the first line of CmdBuff into args (at most kCmdArgs tokens, then
// an empty entry); an empty line gives the single token "nop". The line
// stays in CmdBuff until CmdDrop.
void CmdGet(char* args[kCmdArgs + 1]);
// Removes the first line of CmdBuff and clears CmdGotten.
void CmdDrop();
// Waits for a complete line (a read pass, then an idle pause, until one has
// come), splits it into args and removes it.
void CmdWait(char* args[kCmdArgs + 1]);
// The console status line (the engine program drops console output).
void CmdReshow();

// ---------------------------------------------------------------------------
// The command loop and its handlers.

// The command loop; returns on "quit".
void Play();

// Take-back: moves the game's current move by n half-moves within its list.
void ExeWind(int n);
// "qv_parm": personality parameters, with the echo reply.
void ExeQv_parm(char** args);
// Thinks and plays one move: go 1 for "go" (the engine takes the side to
// move), 0 for the engine's own turn.
void ExeGoNormal(int go);
// Ponders on the expected reply while the opponent thinks.
void ExeGoAnti();
// "hint": a short search of the current position; nothing once the game
// is over.
void ExeHint();
// "qv_solve": a mate search of the current position.
void ExeSolve();
// The analysis search, until a line from the host stops it.
void ExeAnalyse();
// Board edit sub-mode ("edit"), until its "." line.
void ExeEdit();
// "setboard" with the four FEN fields in args[1..4].
void ExeSetboard(char** args);
// A host move: plays it when it is legal, else "Illegal move: ...".
void ExeHostMove(const char* token);

// Reads a game file into a new game; false (with the error reply, the game
// unchanged) when the file cannot be read or its position cannot be played.
bool XgamReadJgn(const char* name);
// Appends a move at the current move, drops the moves after it and replays.
void XgamAppend(uint32_t move);
// Whether another move can be added to the game: the side to move has a
// legal move and the move list has room.
bool XgamCanMove();
// The result line of a finished game ("1-0 {Checkmate}", ...).
void SendResult();
