// Which viewer opens a file of a listing, and the category actions that open a folder's
// media.
import { IN_PAGE_EXTENSIONS } from './codecs';
import { baseName, parentPath } from '../common/format';
import { openMusicPlayer } from '../music/player';
import { toTracks } from '../music/tracks';
import { photoViewer, type MediaEntry } from './photo';
import { fileUrl, invoke } from '../port';
import { appState } from '../common/state';
import { text } from '../common/text';
import { textViewer } from './textview';
import { showError, showToast } from '../common/toast';
import { videoViewer } from './video';

export function openMediaEntry(entry: MediaEntry, entries: MediaEntry[]): void {
  const kind = entry.kind ?? 'other';
  const same = entries.filter((e) => e.kind === kind);
  const index = Math.max(0, same.findIndex((e) => e.path === entry.path));
  if (kind === 'image') {
    photoViewer(same, index);
  } else if (kind === 'text' || kind === 'subtitle') {
    void textViewer(entry);
  } else if (kind === 'video' && !appState.info?.mpv && !IN_PAGE_EXTENSIONS.test(entry.name)) {
    invoke('open_file', { path: entry.path }).catch(showError);
  } else if (kind === 'video') {
    videoViewer(same, index);
  } else if (kind === 'audio') {
    openMusicPlayer(toTracks(same, fileUrl), index, { title: baseName(parentPath(entry.path)) });
  } else {
    invoke('open_file', { path: entry.path }).catch(showError);
  }
}

/** "play-mpv" of the inspector: the video with its first subtitle, in the external player. */
export async function playInPlayer(path: string): Promise<void> {
  const lang = appState.info?.locale ?? null;
  const found = await invoke<{ path: string }[]>('video_subtitles', { path, lang }).catch(() => []);
  invoke('play_video', { path, subtitle: found[0]?.path ?? null, lang }).catch(showError);
}

/** The "music", "movie" and "photos" actions of a category's folder. */
export async function openMediaFolder(kind: 'audio' | 'video' | 'image', folder: string): Promise<void> {
  let entries: MediaEntry[];
  try {
    entries = await invoke<MediaEntry[]>('list_media', { path: folder, kind });
  } catch (e) {
    showError(e);
    return;
  }
  if (!entries.length) {
    showToast(text('view-empty'));
    return;
  }
  if (kind === 'audio') openMusicPlayer(toTracks(entries, fileUrl), 0, { title: baseName(folder) });
  else if (kind === 'video') videoViewer(entries, 0);
  else photoViewer(entries, 0);
}
