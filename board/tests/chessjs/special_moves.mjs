// A random move of chess.js's legal ones that favours castling, en passant
// and promotions (half the time when one is legal), so that short random
// games meet them. Returns the move as chess.move returns it.
export function playRandomMove(chess, random) {
  const legal = chess.moves();
  if (legal.length === 0) return null;
  const favoured = random() < 0.5;
  if (favoured && chess.fen().split(' ')[3] !== '-') {
    // Only here are chess.js's costly move details needed.
    const enPassant = chess.moves({ verbose: true }).filter((move) => move.flags.includes('e'));
    if (enPassant.length > 0) return chess.move(enPassant[Math.floor(random() * enPassant.length)].san);
  }
  const special = legal.filter((san) => san.startsWith('O-O') || san.includes('='));
  const pool = favoured && special.length > 0 ? special : legal;
  return chess.move(pool[Math.floor(random() * pool.length)]);
}
