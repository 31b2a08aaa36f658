// Plays seeded random games with chess.js to their end (or a ply limit) and
// prints, position by position, chess.js's verdicts, for the comparison
// with the game model's status judgements. The starts include endings, so
// that mates, stalemates and bare material come often, and castling
// positions for repetitions that differ only in castling rights.
//
//   node status_games.mjs <games> <seed> <max plies>
//
// Output lines:
//   game N   (or "game scripted N")
//   start FEN
//   pos MATE STALEMATE INSUFFICIENT THREEFOLD FIFTY HALFMOVES   (0 or 1 each, then the clock)
//   move FROMTO[PROMOTION]
import { Chess } from 'chess.js';
import { seededRandom } from './seeded_random.mjs';

const games = Number(process.argv[2] ?? 240);
const seed = Number(process.argv[3] ?? 77) >>> 0;
const maxPlies = Number(process.argv[4] ?? 250);

// Each start with the longest game played from it: endings end soon, and
// the long games reach the fifty-move rule and repetitions.
const starts = [
  ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 30],
  ['7k/8/8/8/8/8/6Q1/K7 w - - 0 1', 40],
  ['8/8/4k3/8/8/3K4/8/R7 w - - 0 1', 30],
  ['8/8/8/4k3/8/8/2b5/B3K3 w - - 0 1', 20],
  ['8/8/8/3k4/8/8/8/2BBK3 w - - 0 1', 20],
  ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', 40],
  ['4k3/8/8/8/8/8/4P3/4K3 w - - 0 1', 30],
  ['8/8/8/4k3/8/2n5/8/1B2K3 b - - 0 1', 20],
  ['8/5k2/8/8/8/8/1b6/4K2B w - - 5 40', 120],
  ['7k/5Q2/5K2/8/8/8/8/8 w - - 0 1', 10],
  ['k7/8/1K6/8/8/8/8/7R w - - 0 1', 10],
  ['8/8/8/8/8/2k5/2p5/2K5 b - - 0 1', 10],
  ['r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4', 30],
  ['6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1', 40],
  ['rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3', 30],
  ['k7/P7/K7/8/8/8/8/8 w - - 0 1', 60],
  ['7k/8/5K2/6Q1/8/8/8/8 w - - 0 1', 10],
  ['8/8/8/3k4/8/4B3/8/2B1K3 w - - 0 1', 10],
  ['8/8/8/8/3k4/8/3P4/3K4 w - - 0 1', 40],
];
// Games played as given, for repetitions that random play seldom makes:
// the start position repeated, castling rights lost between occurrences,
// and one reached again after other moves.
const scripted = [
  ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', 'Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 Nc3 Nc6 Nb1 Nb8'],
  ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', 'Ke2 Ke7 Ke1 Ke8 Ke2 Ke7 Ke1 Ke8 Ke2 Ke7 Ke1 Ke8 Rh2'],
  ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', 'Rb1 Rb8 Ra1 Ra8 Rb1 Rb8 Ra1 Ra8 Rb1 Rb8 Ra1 Ra8'],
  ['4k3/8/8/8/8/8/4P3/4K3 w - - 7 30', 'Kd1 Kd8 Ke1 Ke8 Kd1 Kd7 Kc2 Ke8 Kd1 Kd8 Ke1 Ke8 e4'],
];
// Every so many games one runs long.
const longEvery = 16;
const longPlies = 220;

const random = seededRandom(seed);
const bit = (value) => (value ? '1' : '0');

// The "pos" line of the position (moves: its legal moves, when known).
function verdicts(chess, moves = chess.moves()) {
  const check = chess.isCheck();
  const clock = Number(chess.fen().split(' ')[4]);
  return `pos ${bit(moves.length === 0 && check)} ${bit(moves.length === 0 && !check)} ` +
         `${bit(chess.isInsufficientMaterial())} ${bit(chess.isThreefoldRepetition())} ` +
         `${bit(chess.isDrawByFiftyMoves())} ${clock}`;
}

const lines = [];
for (let game = 0; game < games; ++game) {
  const [fen, plies] = starts[game % starts.length];
  const limit = Math.min(maxPlies, game % longEvery === longEvery - 1 ? longPlies : plies);
  const chess = new Chess(fen);
  lines.push(`game ${game + 1}`);
  lines.push(`start ${chess.fen()}`);
  for (let ply = 0; ; ++ply) {
    const moves = chess.moves();
    lines.push(verdicts(chess, moves));
    if (moves.length === 0 || ply === limit || chess.isInsufficientMaterial()) break;
    const move = chess.move(moves[Math.floor(random() * moves.length)]);
    lines.push(`move ${move.from}${move.to}${move.promotion ?? ''}`);
  }
}
for (const [fen, moves] of scripted) {
  const chess = new Chess(fen);
  lines.push(`game scripted ${lines.length}`);
  lines.push(`start ${chess.fen()}`);
  const sans = moves.split(' ');
  for (let ply = 0; ; ++ply) {
    lines.push(verdicts(chess));
    if (ply === sans.length) break;
    const move = chess.move(sans[ply]);
    lines.push(`move ${move.from}${move.to}${move.promotion ?? ''}`);
  }
}
process.stdout.write(lines.join('\n') + '\n');
