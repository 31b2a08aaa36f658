// board_tool render: one board drawn through the real 2D renderer into a
// PNG file; board_tool squares: where each square's centre lies in the
// pixels render saves.
#pragma once

int runRenderSubcommand(int argc, char** argv);
int runSquaresSubcommand(int argc, char** argv);
