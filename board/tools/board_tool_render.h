// board_tool render: one board drawn through the real 2D or 3D renderer
// into a PNG file; board_tool squares: where each square's centre lies in
// the pixels render saves (2D); board_tool pick: what the 3D board picks at
// each square's projected centre.
#pragma once

int runRenderSubcommand(int argc, char** argv);
int runSquaresSubcommand(int argc, char** argv);
int runPickSubcommand(int argc, char** argv);
