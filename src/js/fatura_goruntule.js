// Every screen that shows an invoice opens its window through this.
import { cagri } from './api.js';
import { bildir, hataMetni } from './yardimci.js';

export async function faturaGoster(firmaId, yol, faturaNo = '', tarih = '', not = '') {
  try {
    await cagri('fatura_penceresi_ac', { firmaId, yol: yol || '', faturaNo: faturaNo ?? '', tarih: tarih ?? '', not: not ?? '' });
  } catch (e) {
    bildir(hataMetni(e), 'hata');
  }
}
