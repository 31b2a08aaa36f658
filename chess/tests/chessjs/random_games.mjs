// Plays seeded random legal games with chess.js and prints, ply by ply, the
// position (FEN), every legal move in short algebraic notation and the move
// played, for the chess library's comparison test. The games start in turn
// from the initial position and from positions rich in castling, en passant,
// promotions and pieces that share squares, so that short games meet them.
//
//   node random_games.mjs <games> <seed> <max plies | whole>
//
// With "whole", every game is played to its end: mate, stalemate, or a draw
// by the fifty-move rule, threefold repetition or insufficient material.
//
// Output lines:  game N | fen FEN | legal SAN ... | move FROMTO[PROMOTION] SAN
import { Chess } from 'chess.js';
import { seededRandom } from './seeded_random.mjs';

const games = Number(process.argv[2] ?? 300);
const seed = Number(process.argv[3] ?? 20) >>> 0;
const whole = process.argv[4] === 'whole';
const maxPlies = whole ? Infinity : Number(process.argv[4] ?? 40);

const starts = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
  'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1',
  'rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8',
  'r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10',
  'n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1',
  '2k5/1PPP4/8/3N1N2/8/R2Q3R/4pppp/4K3 w - - 0 1',
  'rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3',
  'r1bq1rk1/pp1n1pbp/2pp1np1/4p3/2PPP3/2N2N2/PP2BPPP/R1BQR1K1 w - - 0 9',
];

const random = seededRandom(seed);

// A draw that ends the game though moves are left (mate and stalemate leave none).
function drawn(chess) {
  return chess.isDrawByFiftyMoves() || chess.isInsufficientMaterial() || chess.isThreefoldRepetition();
}

const lines = [];
for (let game = 0; game < games; ++game) {
  const chess = new Chess(starts[game % starts.length]);
  lines.push(`game ${game + 1}`);
  for (let ply = 0; ply <= maxPlies; ++ply) {
    const moves = chess.moves();
    lines.push(`fen ${chess.fen()}`);
    lines.push(`legal ${moves.join(' ')}`);
    if (moves.length === 0 || ply === maxPlies || (whole && drawn(chess))) break;
    const move = chess.move(moves[Math.floor(random() * moves.length)]);
    lines.push(`move ${move.from}${move.to}${move.promotion ?? ''} ${move.san}`);
  }
}
process.stdout.write(lines.join('\n') + '\n');
