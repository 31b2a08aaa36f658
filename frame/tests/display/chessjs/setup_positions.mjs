// Positions set up on the board, checked by chess.js: one FEN a line on
// standard input; one answer a line: "ok" when chess.js accepts the FEN
// and the side not to move is not in check, else "bad" and the reason.
import { readFileSync } from 'node:fs';
import { Chess, validateFen } from 'chess.js';

const answers = [];
for (const fen of readFileSync(0, 'utf8').split('\n').filter((line) => line.trim() !== '')) {
  const valid = validateFen(fen);
  if (!valid.ok) {
    answers.push(`bad ${valid.error}`);
    continue;
  }
  const fields = fen.split(' ');
  fields[1] = fields[1] === 'w' ? 'b' : 'w';
  const other = new Chess(fields.join(' '));
  answers.push(other.isCheck() ? 'bad the side not to move is in check' : 'ok');
}
process.stdout.write(answers.join('\n') + '\n');
