// Seeded random games of chess.js for the typed-move test: each game starts
// from a position rich in castling, en passant or promotions and goes on
// for at most the plies asked, every move chosen at random among chess.js's
// legal moves, castling, en passant and promotions favoured.
//
//   node typed_games.mjs <games> <seed> <plies> [squares]
//
// Output lines:  game FEN  |  move SAN FLAGS FEN-AFTER (chess.js's flags:
// k, q castling, e en passant, p promotion, c, n, b the others); with
// "squares" (for moves made with the mouse) the move lines are
// move FROM TO PROMOTION FLAGS FEN-AFTER (squares as "e2", the promotion
// piece as chess.js names it or "-").
import { Chess } from 'chess.js';
import { seededRandom } from './seeded_random.mjs';
import { playRandomMove } from './special_moves.mjs';

const games = Number(process.argv[2] ?? 20);
const random = seededRandom(Number(process.argv[3] ?? 111) >>> 0);
const plies = Number(process.argv[4] ?? 60);
const bySquares = process.argv[5] === 'squares';

const starts = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3',
  'n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1',
  '4k3/1P6/8/2pP4/8/8/6p1/R3K2R w KQ c6 0 1',
];

const lines = [];
for (let game = 0; game < games; ++game) {
  const chess = new Chess(starts[game % starts.length]);
  lines.push(`game ${chess.fen()}`);
  for (let ply = 0; ply < plies; ++ply) {
    if (chess.isDraw()) break;
    const move = playRandomMove(chess, random);
    if (move === null) break;
    lines.push(bySquares ? `move ${move.from} ${move.to} ${move.promotion ?? '-'} ${move.flags} ${chess.fen()}`
                         : `move ${move.san} ${move.flags} ${chess.fen()}`);
  }
}
process.stdout.write(lines.join('\n') + '\n');
