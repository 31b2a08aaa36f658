// Writes seeded random games of chess.js as PGN for the base's round trip:
// games from the initial position and from set-up positions with either
// side to move (FEN tag), rich in castling, en passant and promotions; each
// game ends at a random length or at its end, every hundredth (and the tenth
// of the first hundred) plays on past 512 plies (draws by rule ignored)
// while it can. A game that ended gets its result (a long game is drawn by
// rule); the others the four results in turn. Each game has a generator of
// its own, seeded by the seed and its number, so that a range of the games
// (FIRST to LAST, 0-based, LAST excluded) can be written by a process of its
// own and the ranges joined give the same file.
//
//   node random_pgn.mjs <games> <seed> [FIRST LAST] > games.pgn
import { Chess } from 'chess.js';
import { seededRandom } from './seeded_random.mjs';

const games = Number(process.argv[2] ?? 100);
const seed = Number(process.argv[3] ?? 87) >>> 0;
const first = Number(process.argv[4] ?? 0);
const last = Math.min(Number(process.argv[5] ?? games), games);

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

function isLong(game) {
  return game < 100 ? game % 10 === 9 : game % 100 === 99;
}

// The move of a piece on a square given in SAN, as squares: its
// destination is the last square named (a castling the king's), a
// promotion follows "=". (A SAN of one square's moves is not disambiguated
// against the other pieces', so it cannot be played as it is.)
function moveFrom(square, san) {
  const rank = square[1];
  if (san.startsWith('O-O-O')) return { from: square, to: 'c' + rank };
  if (san.startsWith('O-O')) return { from: square, to: 'g' + rank };
  const squares = san.match(/[a-h][1-8]/g);
  const promotion = san.match(/=([QRBN])/);
  return { from: square, to: squares[squares.length - 1], promotion: promotion ? promotion[1].toLowerCase() : undefined };
}

// A random legal move: the squares of the side to move in random order, the
// moves of the first that has any (asking chess.js for the moves of one
// square is far cheaper than for all). Null when there is none.
function randomMove(chess, random) {
  const squares = [];
  for (const row of chess.board())
    for (const piece of row) if (piece && piece.color === chess.turn()) squares.push(piece.square);
  while (squares.length > 0) {
    const at = Math.floor(random() * squares.length);
    const moves = chess.moves({ square: squares[at] });
    if (moves.length > 0) return moveFrom(squares[at], moves[Math.floor(random() * moves.length)]);
    squares[at] = squares[squares.length - 1];
    squares.pop();
  }
  return null;
}

function drawnByRule(chess) {
  return chess.isDrawByFiftyMoves() || chess.isInsufficientMaterial() || chess.isThreefoldRepetition();
}

function resultOf(chess, long, ended, game) {
  if (chess.isCheckmate()) return chess.turn() === 'w' ? '0-1' : '1-0';
  if (long || ended || chess.isDraw()) return '1/2-1/2';
  return results[game % results.length];
}

const out = [];
for (let game = first; game < last; ++game) {
  const random = seededRandom((seed * 1000003 + game) >>> 0);
  const start = starts[game % starts.length];
  const chess = start ? new Chess(start) : new Chess();
  const long = isLong(game);
  const limit = long ? 600 : 1 + Math.floor(random() * 80);
  let ended = false;
  for (let ply = 0; ply < limit && !ended; ++ply) {
    const move = !long && drawnByRule(chess) ? null : randomMove(chess, random);
    if (move) chess.move(move);
    else ended = true;
  }
  chess.setHeader('Event', `Random game ${game + 1}`);
  chess.setHeader('Site', 'chess.js');
  chess.setHeader('Date', '2026.12.15');
  chess.setHeader('Round', String(game + 1));
  chess.setHeader('White', `White player ${game % 7}`);
  chess.setHeader('Black', `Black player ${game % 5}`);
  chess.setHeader('Result', resultOf(chess, long, ended, game));
  out.push(chess.pgn({ maxWidth: 72 }));
}
if (out.length > 0) process.stdout.write(out.join('\n\n') + '\n\n');
