// Reads a PGN file of several games with chess.js and prints the main line
// of each game as it reads it, in short algebraic notation, one game a line.
//
//   node load_pgn.mjs <file>
import { readFileSync } from 'node:fs';
import { Chess } from 'chess.js';

const text = readFileSync(process.argv[2], 'latin1');
// Every game starts with its Event tag on a line of its own.
const games = text.split(/\n(?=\[Event )/).filter((game) => game.trim() !== '');
const lines = games.map((game, index) => {
  const chess = new Chess();
  try {
    chess.loadPgn(game);
  } catch (error) {
    return `game ${index + 1} not read: ${error.message}`;
  }
  return chess.history().join(' ');
});
process.stdout.write(lines.join('\n') + '\n');
