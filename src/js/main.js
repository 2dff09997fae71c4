// Placeholder shell until the interface lands.
import { h, bosalt } from './yardimci.js';
import { dinlemeyiBaslat } from './gunluk.js';

dinlemeyiBaslat();
bosalt(document.getElementById('kok')).append(h('div.acilis', 'Orvanta açılıyor…'));
