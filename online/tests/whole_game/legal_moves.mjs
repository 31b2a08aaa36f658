// Plays the moves of a file (coordinates, one a line) from the initial
// position with chess.js: prints "legal N" for N moves that are all
// legal, or "illegal K MOVE" at the first that is not, and then the
// position's verdict ("checkmate", "draw", "stalemate" or "going-on").
//
//   node legal_moves.mjs <file>
import { readFileSync } from 'node:fs';
import { Chess } from 'chess.js';

const moves = readFileSync(process.argv[2], 'utf8').split('\n').filter((line) => line !== '');
const chess = new Chess();
for (const [index, move] of moves.entries()) {
  try {
    chess.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
  } catch {
    process.stdout.write(`illegal ${index + 1} ${move}\n`);
    process.exit(0);
  }
}
const verdict = chess.isCheckmate() ? 'checkmate' : chess.isStalemate() ? 'stalemate' : chess.isDraw() ? 'draw' : 'going-on';
process.stdout.write(`legal ${moves.length}\n${verdict}\n`);
