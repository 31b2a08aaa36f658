// chess.js as the whole-game test's referee and White's chooser, driven
// line by line on standard input; one answer line per command.
//   pick            a seeded random legal move of the side to move: FROM TO PROMOTION ("-" none)
//   move FROM TO P  plays it: "ok" or "illegal"
//   moves           every legal move with the board after it: FROM TO P BOARD, then "end"
//   board           the board: 64 letters a8..h1, w white piece, b black piece, . empty
//   state           "playing", or "over" and the verdict: 1-0, 0-1, 1/2-1/2
//   pgn             the moves in SAN on one line
//
//   node chessjs_player.mjs SEED
import { createInterface } from 'node:readline';
import { Chess } from 'chess.js';
import { seededRandom } from './seeded_random.mjs';

const random = seededRandom(Number(process.argv[2] ?? 115) >>> 0);
const game = new Chess();

function board(position) {
  return position.board().flat().map((square) => (square === null ? '.' : square.color)).join('');
}

function describe(move) {
  return `${move.from} ${move.to} ${move.promotion ?? '-'}`;
}

function verdict() {
  if (!game.isGameOver()) return 'playing';
  if (game.isCheckmate()) return game.turn() === 'w' ? 'over 0-1' : 'over 1-0';
  return 'over 1/2-1/2';
}

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  const [command, ...words] = line.trim().split(/\s+/);
  if (command === 'pick') {
    const legal = game.moves({ verbose: true });
    console.log(legal.length === 0 ? 'none' : describe(legal[Math.floor(random() * legal.length)]));
  } else if (command === 'move') {
    const [from, to, promotion] = words;
    try {
      game.move({ from, to, promotion: promotion === '-' ? undefined : promotion });
      console.log('ok');
    } catch {
      console.log('illegal');
    }
  } else if (command === 'moves') {
    for (const move of game.moves({ verbose: true })) {
      const after = new Chess(game.fen());
      after.move(move);
      console.log(`${describe(move)} ${board(after)}`);
    }
    console.log('end');
  } else if (command === 'board') {
    console.log(board(game));
  } else if (command === 'state') {
    console.log(verdict());
  } else if (command === 'pgn') {
    console.log(game.history().join(' '));
  } else {
    console.log('unknown');
  }
}
