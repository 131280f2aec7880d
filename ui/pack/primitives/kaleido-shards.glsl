// Mirrored shards turning once every 16 beats; bass their length, mid the hole, highs the width.
vec2 prim(vec2 uv) {
  vec2 p = centred(uv);
  float folds = floor(uParams.x);
  float seg = TAU / folds;
  float a = atan(p.y, p.x) + TAU * uBeat / 16.0;
  a = mod(a, seg);
  a = abs(a - seg * 0.5);
  float r = length(p);
  float inner = 0.05 + uMid * 0.12;
  float outer = inner + 0.18 + uBass * 0.3;
  float width = seg * 0.18 * uParams.y * (0.6 + uHigh);
  float shard = smoothstep(width, width * 0.5, a) * smoothstep(inner, inner + 0.02, r) * smoothstep(outer, outer - 0.04, r);
  return vec2(clamp(r / max(outer, 1e-3), 0.0, 1.0), shard);
}
