// Three embers a column, each rising one or two whole times every 4 beats.
vec2 prim(vec2 uv) {
  float cols = floor(uParams.x);
  float x = uv.x * cols;
  float col = floor(x);
  float fx = fract(x) - 0.5;
  float cover = 0.0;
  float level = 0.0;
  for (int k = 0; k < 3; k++) {
    float fk = float(k);
    float h = hash21(vec2(col, fk) + uSeed);
    float laps = 1.0 + step(0.5, h);
    float y = fract(h * 3.7 + laps * uBeat / 4.0);
    float sway = 0.2 * sin(TAU * (y + h));
    float r = (0.05 + uHigh * 0.06) * uParams.y;
    float d = length(vec2((fx - sway) / cols * 2.0, (uv.y - y) * 1.2));
    float e = smoothstep(r * 0.25, 0.0, d) * (1.0 - y);
    cover = max(cover, e);
    level = max(level, e * (0.5 + 0.5 * uEnergy));
  }
  return vec2(clamp(0.45 + level, 0.0, 1.0), cover);
}
