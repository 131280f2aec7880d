export declare const WORKLET: string;
export type Message = Record<string, number | string>;
export interface Run {
  messages: Message[];
  seconds: number;
}
export declare function decode(file: string, sr: number): [Float32Array, Float32Array];
export declare function analyse(channels: Float32Array[], sr: number, first?: unknown): Promise<Run>;
export declare function clickTrack(file: string, bpm: number, seconds: number, sr?: number): void;
export declare function aubioTempo(file: string): number;
