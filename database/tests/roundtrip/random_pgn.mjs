// Writes seeded random games of chess.js as PGN for the base's round trip:
// games from the initial position and from set-up positions with either
// side to move (FEN tag), rich in castling, en passant and promotions; each
// game ends at a random length or at its end, every tenth plays on past 512
// plies (draws by rule ignored) while it can. A game that ended gets its
// result (a long game is drawn by rule); the others the four results in turn.
//
//   node random_pgn.mjs <games> <seed> > games.pgn
import { Chess } from 'chess.js';
import { seededRandom } from './seeded_random.mjs';

const games = Number(process.argv[2] ?? 100);
const random = seededRandom(Number(process.argv[3] ?? 87) >>> 0);

const starts = [
  null,
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1',
  'n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1',
  '2k5/1PPP4/8/3N1N2/8/R2Q3R/4pppp/4K3 w - - 0 1',
  'rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3',
  'rnbqkbnr/ppp1p1pp/8/8/3pPp2/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3',
  'r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1',
];
const results = ['1-0', '0-1', '1/2-1/2', '*'];

function resultOf(chess, long, game) {
  if (chess.isCheckmate()) return chess.turn() === 'w' ? '0-1' : '1-0';
  if (long || chess.isDraw()) return '1/2-1/2';
  return results[game % results.length];
}

const out = [];
for (let game = 0; game < games; ++game) {
  const start = starts[game % starts.length];
  const chess = start ? new Chess(start) : new Chess();
  const long = game % 10 === 9;
  const limit = long ? 600 : 1 + Math.floor(random() * 120);
  for (let ply = 0; ply < limit; ++ply) {
    const moves = chess.moves();
    if (moves.length === 0 || (!long && chess.isDraw())) break;
    chess.move(moves[Math.floor(random() * moves.length)]);
  }
  chess.setHeader('Event', `Random game ${game + 1}`);
  chess.setHeader('Site', 'chess.js');
  chess.setHeader('Date', '2026.12.15');
  chess.setHeader('Round', String(game + 1));
  chess.setHeader('White', `White player ${game % 7}`);
  chess.setHeader('Black', `Black player ${game % 5}`);
  chess.setHeader('Result', resultOf(chess, long, game));
  out.push(chess.pgn({ maxWidth: 72 }));
}
process.stdout.write(out.join('\n\n') + '\n');
