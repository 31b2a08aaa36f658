// Replays lines of coordinate moves ("e2e4 e7e5 g1f3", one line a line of
// each file) from the initial position with chess.js; a pawn reaching the
// last rank becomes a queen, as in an opening book. Prints every move that
// is not legal and the count, and fails when there is any.
//   node replay_lines.mjs FILE...
import { Chess } from 'chess.js';
import fs from 'fs';

// Each position is reached once: the lines of a book share their first
// moves, and the positions after each prefix already played are kept.
const positions = new Map([['', new Chess().fen()]]);
let lines = 0;
let faults = 0;
for (const file of process.argv.slice(2)) {
  fs.readFileSync(file, 'utf8').split('\n').forEach((text, index) => {
    if (!text.trim()) return;
    ++lines;
    let prefix = '';
    for (const move of text.trim().split(/\s+/)) {
      const next = prefix + ' ' + move;
      if (!positions.has(next)) {
        const chess = new Chess(positions.get(prefix));
        let played = null;
        try {
          played = chess.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] || 'q' });
        } catch (error) {
          played = null;
        }
        if (!played) {
          console.log(`${file}:${index + 1}: ${move} is not legal after${prefix}`);
          ++faults;
          return;
        }
        positions.set(next, chess.fen());
      }
      prefix = next;
    }
  });
}
console.log(`${lines} lines, ${faults} with a move that is not legal`);
process.exit(faults === 0 && lines > 0 ? 0 : 1);
