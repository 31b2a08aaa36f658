// The move display commands of board_tool checked against chess.js: seeded
// random games are played with chess.js, board_tool prints each move's
// forward and take-back texts, and those texts, played by a small player of
// their own below on chess.js's boards, must turn the position before the
// move into the one after it and back. Castling, en passant and promotions
// must all be met.
//
//   node display_commands_check.mjs BOARD_TOOL <games> <seed> <plies>
import { execFileSync } from 'node:child_process';
import { Chess } from 'chess.js';
import { seededRandom } from './seeded_random.mjs';
import { playRandomMove } from './special_moves.mjs';

const [tool, gamesText, seedText, pliesText] = process.argv.slice(2);
const games = Number(gamesText ?? 100);
const random = seededRandom(Number(seedText ?? 111) >>> 0);
const maxPlies = Number(pliesText ?? 80);

const starts = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1',
  'n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1',
  'rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3',
  '4k3/1P6/8/2pP4/8/8/6p1/R3K2R w KQ c6 0 1',
];

// A board as the display shows it: square name -> colour and kind letters.
function shown(chess) {
  const squares = new Map();
  for (const row of chess.board())
    for (const piece of row)
      if (piece) squares.set(piece.square, (piece.color === 'w' ? 'W' : 'B') + piece.type.toUpperCase());
  return squares;
}

function same(a, b) {
  if (a.size !== b.size) return false;
  for (const [square, piece] of a) if (b.get(square) !== piece) return false;
  return true;
}

// Plays a command text: S slides, K moves a knight along its corner, D puts
// a piece down ("--" empties), E and G are skipped.
function play(text, squares) {
  for (let at = 0; at < text.length;) {
    const command = text[at];
    if (command === 'S' || command === 'K') {
      const from = text.slice(at + 1, at + 3);
      const to = command === 'S' ? text.slice(at + 3, at + 5) : text.slice(at + 5, at + 7);
      const piece = squares.get(from);
      if (!piece) throw new Error(`${text}: nothing stands on ${from}`);
      if (command === 'K' && piece[1] !== 'N') throw new Error(`${text}: ${from} holds no knight`);
      squares.delete(from);
      squares.set(to, piece);
      at += command === 'S' ? 5 : 7;
    } else if (command === 'D') {
      const piece = text.slice(at + 1, at + 3);
      const square = text.slice(at + 3, at + 5);
      if (piece === '--') squares.delete(square);
      else squares.set(square, piece);
      at += 5;
    } else if (command === 'E' || command === 'G') {
      at += 5;
    } else {
      throw new Error(`${text}: unknown command ${command}`);
    }
  }
}

let failures = 0;
const met = { castling: 0, enPassant: 0, promotion: 0, knight: 0 };
for (let game = 0; game < games; ++game) {
  const start = starts[game % starts.length];
  const chess = new Chess(start);
  const moves = [];
  const positions = [shown(chess)];
  for (let ply = 0; ply < maxPlies; ++ply) {
    const move = playRandomMove(chess, random);
    if (move === null) break;
    moves.push(move);
    positions.push(shown(chess));
  }
  if (moves.length === 0) continue;
  const uci = moves.map((m) => m.from + m.to + (m.promotion ?? ''));
  const output = execFileSync(tool, ['commands', '--fen', start, ...uci], { encoding: 'utf8' });
  const lines = output.split('\n').filter((line) => line.length > 0);
  if (lines.length !== moves.length) {
    console.log(`game ${game + 1}: ${moves.length} moves, ${lines.length} lines`);
    ++failures;
    continue;
  }
  moves.forEach((move, ply) => {
    const [forward, backward] = lines[ply].split('\t');
    const where = `game ${game + 1} (${start}) ply ${ply + 1} ${move.san}`;
    if (move.flags.includes('k') || move.flags.includes('q')) ++met.castling;
    if (move.flags.includes('e')) ++met.enPassant;
    if (move.flags.includes('p')) ++met.promotion;
    if (move.piece === 'n') ++met.knight;
    try {
      if (!forward || !backward || forward.length > 15 || backward.length > 15)
        throw new Error(`texts "${forward}" "${backward}"`);
      const after = new Map(positions[ply]);
      play(forward, after);
      if (!same(after, positions[ply + 1])) throw new Error(`forward ${forward} does not give the position after`);
      const before = new Map(positions[ply + 1]);
      play(backward, before);
      if (!same(before, positions[ply])) throw new Error(`take-back ${backward} does not give the position before`);
    } catch (error) {
      if (++failures <= 20) console.log(`${where}: ${error.message}`);
    }
  });
}
for (const [kind, count] of Object.entries(met)) {
  if (count === 0) {
    console.log(`no ${kind} move was met: the games do not test it`);
    ++failures;
  }
}
console.log(`moves met: ${JSON.stringify(met)}; failures: ${failures}`);
process.exit(failures === 0 ? 0 : 1);
