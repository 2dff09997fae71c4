// The one state object of the interface, shared by reference by every screen.
const bugun = new Date();

export const S = {
  hesap: null,
  ayar: {},
  firmalar: [],
  firma: null,
  yil: bugun.getFullYear(),
  ay: bugun.getMonth() + 1,
  ekran: 'iade',
  ilerleme: null,
  guncelleme: null,
};
