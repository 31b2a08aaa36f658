// The login puzzles of frame_tool checked with chess.js: for each seed the
// position loads (two kings, the side to move not giving check), the
// answer is a legal move of white, and a mate puzzle's answer mates while
// no other white move does.
//
//   node puzzle_check.mjs FRAME_TOOL FIRST_SEED COUNT
import { execFileSync } from 'node:child_process';
import { Chess } from 'chess.js';

const [tool, firstText, countText] = process.argv.slice(2);
const output = execFileSync(tool, ['puzzle', '--seed', firstText, '--count', countText],
                            { encoding: 'utf8', maxBuffer: 1 << 26 });
const puzzles = output.trim().split(/\n\n/).map((block) => Object.fromEntries(
  block.split('\n').map((line) => [line.slice(0, line.indexOf(' ')), line.slice(line.indexOf(' ') + 1)])));
const kinds = new Map();
let failures = 0;
function fail(puzzle, why) {
  failures += 1;
  console.error(`seed ${puzzle.seed} (kind ${puzzle.kind}, ${puzzle.fen}, ${puzzle.answer}): ${why}`);
}
function mates(chess, move) {
  chess.move(move);
  const mate = chess.isCheckmate();
  chess.undo();
  return mate;
}
for (const puzzle of puzzles) {
  kinds.set(puzzle.kind, (kinds.get(puzzle.kind) ?? 0) + 1);
  let chess;
  try {
    chess = new Chess(puzzle.fen);
  } catch (error) {
    fail(puzzle, `chess.js refuses the position: ${error.message}`);
    continue;
  }
  const kings = chess.board().flat().filter((square) => square && square.type === 'k');
  if (kings.length !== 2 || kings[0].color === kings[1].color) fail(puzzle, 'not one king a side');
  const from = puzzle.answer.slice(0, 2);
  const to = puzzle.answer.slice(2, 4);
  const moves = chess.moves({ verbose: true });
  const answer = moves.find((move) => move.from === from && move.to === to);
  if (!answer) {
    fail(puzzle, 'the answer is not a legal move');
    continue;
  }
  if (puzzle.kind === '3') {
    const mating = moves.filter((move) => mates(chess, move));
    if (mating.length !== 1) fail(puzzle, `${mating.length} mating moves`);
    else if (mating[0].from !== from || mating[0].to !== to) fail(puzzle, `the mate is ${mating[0].lan}`);
  }
}
if (puzzles.length !== Number(countText)) {
  console.error(`${puzzles.length} puzzles for ${countText} seeds`);
  failures += 1;
}
for (const kind of ['1', '3', '5', '7']) {
  if (!kinds.has(kind)) {
    console.error(`no puzzle of kind ${kind}`);
    failures += 1;
  }
}
console.log(`${puzzles.length} puzzles, kinds ${[...kinds].map(([k, n]) => `${k}:${n}`).join(' ')}, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
