// A small seeded generator (xorshift32) for the web tests' random inputs, so
// that a failure can be replayed from its seed.
export function seeded(seed) {
  let state = Number(seed) >>> 0 || 1;
  return () => {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    return state;
  };
}
