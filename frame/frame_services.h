// What the game model and the chess library ask of the program around
// them, answered by the frame: the game allocator, the user's notation and
// settings, the folders, string resources, message boxes, game-change
// notices, the private profile, the pause of the game loop and the named
// worker threads. WinMain installs them for the rest of the process: blocks
// of the game allocator may outlive the pump, and are then still freed by
// the allocator that made them.
#pragma once

// Installs the frame's services for the game model and the chess library
// (once; later calls install the same services again).
void installFrameServices();
