// Plays seeded random games from the initial position with chess.js, up to
// a ply limit or a mate or stalemate, and writes them as chess.js writes
// PGN: every game's move text on one line, every line ended by CR alone (as
// in old Mac files). Beside it, one line per game with its moves as
// coordinates (e7e8n with the promotion piece), for the book maker's
// comparison test.
//
//   node long_games.mjs <games> <seed> <max plies> <pgn file> <moves file>
import { writeFileSync } from 'node:fs';
import { Chess } from 'chess.js';
import { seededRandom } from './seeded_random.mjs';

const games = Number(process.argv[2] ?? 12);
const random = seededRandom(Number(process.argv[3] ?? 21));
const maxPlies = Number(process.argv[4] ?? 260);
const pgnFile = process.argv[5] ?? 'long_games.pgn';
const movesFile = process.argv[6] ?? 'long_games.txt';

const pgn = [];
const moves = [];
for (let game = 0; game < games; ++game) {
  const chess = new Chess();
  chess.header('Event', 'Random game', 'Round', String(game + 1));
  const played = [];
  while (played.length < maxPlies) {
    const legal = chess.moves();  // as texts: playing a text is far quicker than a move object
    if (legal.length === 0) break;  // mate or stalemate
    const move = chess.move(legal[Math.floor(random() * legal.length)]);
    played.push(`${move.from}${move.to}${move.promotion ?? ''}`);
  }
  pgn.push(chess.pgn({ newline: '\r', maxWidth: 0 }));
  moves.push(played.join(' '));
}
writeFileSync(pgnFile, pgn.join('\r\r') + '\r');
writeFileSync(movesFile, moves.join('\n') + '\n');
