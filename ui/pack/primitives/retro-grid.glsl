// A floor grid in perspective below the horizon, one row nearer every beat.
vec2 prim(vec2 uv) {
  float horizon = uParams.y;
  if (uv.y >= horizon) return vec2(0.0);
  float depth = (horizon - uv.y) / horizon;
  float z = 1.0 / max(depth, 1e-3);
  float x = (uv.x - 0.5) * z * uParams.x * 0.25;
  float row = fract(z * 0.5 + fract(uBeat));
  float col = fract(x);
  float lw = 0.03 + uBass * 0.05;
  float line = max(smoothstep(lw, 0.0, min(row, 1.0 - row)), smoothstep(lw * z * 0.3 + 0.01, 0.0, min(col, 1.0 - col)));
  float fade = smoothstep(0.0, 0.25, depth);
  return vec2(clamp(1.0 - depth * 0.6, 0.0, 1.0), line * fade);
}
